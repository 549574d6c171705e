/*
 * Drives the board tester panel through its input fields and is compiled only when KARVO_DEVTOOLS
 * is set. TesterRig ties the panel to a fixture's resolver; its helpers fill the fields, then call
 * DoMove or DoSpecial. The outcome is read from the fixture's recorded events, its history and the
 * board, not from the panel. Good cells must act, while bad text or a missing resolver must leave
 * all of that as it was.
 */
#if KARVO_DEVTOOLS

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TestNames.h"
#include "board/BoardTestSupport.h"
#include "board/view/BoardNoViewTester.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/InputField.h"
#include "logging/Logger.h"

namespace boardinput_test {
namespace {

using board::Vector2Integer;
using board::test::BoardFixture;

// Water swapped right from (2,2) onto the Plant cross at (3,2) completes the
// column W W W at x = 3 (the two Water orbs below it were put there); nothing
// else lines up before or after the exchange.
const std::initializer_list<std::string_view> k_board = {"L S F W P L S", "W P L S F W P", "S F W P+ L S F",
                                                         "P L S W W P L", "F W P W S F W"};

// The panel with its six fields on a board fixture's resolver.
struct TesterRig {
    TesterRig() {
        EXPECT_TRUE(board.Load(k_board, "FWPLS").Ok());
        engine::GameObject& panel = harness->CreateObject("BoardNoViewTester");
        tester = &panel.AddComponent<board::BoardNoViewTester>();
        tester->m_fromX = &Field(panel, "FromX");
        tester->m_fromY = &Field(panel, "FromY");
        tester->m_toX = &Field(panel, "ToX");
        tester->m_toY = &Field(panel, "ToY");
        tester->m_specialPosX = &Field(panel, "SpecialX");
        tester->m_specialPosY = &Field(panel, "SpecialY");
        tester->SetBoardController(&board.resolver);
        // The frame runs last, so whatever the component does in it finds its six fields and the
        // resolver already set.
        harness.RunFrames(1);
    }

    engine::InputField& Field(engine::GameObject& panel, const std::string& name) {
        return harness->CreateObject(name, &panel).AddComponent<engine::InputField>();
    }
    void Move(const std::string& fromX, const std::string& fromY, const std::string& toX, const std::string& toY) {
        tester->m_fromX->SetText(fromX);
        tester->m_fromY->SetText(fromY);
        tester->m_toX->SetText(toX);
        tester->m_toY->SetText(toY);
        tester->DoMove();
    }
    void Special(const std::string& x, const std::string& y) {
        tester->m_specialPosX->SetText(x);
        tester->m_specialPosY->SetText(y);
        tester->DoSpecial();
    }
    // Whatever a swap or a double tap would have touched.
    bool Untouched() {
        // The counters start at zero and the one game snapshot is the fixture's own, so this holds
        // only on a rig where no move has got through. A swap without a match would show in
        // invalidSwaps even with the board unchanged.
        return board.validSwaps == 0 && board.invalidSwaps == 0 && board.validDoubleClicks == 0 &&
               board.matchEnds.empty() && board.history.GameSnapshots().size() == 1 &&
               board::test::Picture(board.resolver.Board()) == board::test::Picture(k_board);
    }

    engine::TestHarness harness;
    BoardFixture board;
    board::BoardNoViewTester* tester = nullptr;
};

TEST(BoardNoViewTester, TypedCellsSwapTwoOrbs) {
    TesterRig rig;
    rig.Move("2", "2", "3", "2");
    EXPECT_EQ(rig.board.validSwaps, 1);
    EXPECT_EQ(rig.board.matchEnds.size(), 1u);
    // The Water orbs of column 3 are gone; the cross went to (2,2).
    const board::OrbControllerNoView& moved = rig.board.resolver.Board()[2][2];
    // The match takes orbs from column 3 only, so nothing falls in column 2 and the cross stays
    // where the swap put it.
    EXPECT_EQ(moved.OrbType(), board::OrbType::SpecialCross);
    EXPECT_EQ(moved.ElementType(), board::ElementType::Plant);
}

TEST(BoardNoViewTester, ATypedSpecialCellFiresTheCrossThere) {
    TesterRig rig;
    rig.Special("3", "2");
    EXPECT_EQ(rig.board.validDoubleClicks, 1);
    ASSERT_EQ(rig.board.matchEnds.size(), 1u);
    const board::BoardSnapshot& step = rig.board.Steps().front();
    ASSERT_EQ(step.specialExplosionInfo.size(), 1u);
    // Checked before the entry is dereferenced below. The fixture sets no cross reach, and the
    // expected cells lie one step up, down, left and right of (3,2).
    ASSERT_NE(step.specialExplosionInfo.find({3, 2}), step.specialExplosionInfo.end());
    EXPECT_EQ(step.specialExplosionInfo.find({3, 2})->second,
              (std::vector<Vector2Integer>{{3, 3}, {3, 1}, {2, 2}, {4, 2}}));
}

struct BadTextRow {
    const char* name;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row's namespace; a
// failure then prints the name instead of raw bytes.
void PrintTo(const BadTextRow& row, std::ostream* out) { *out << row.name; }

class BadText : public testing::TestWithParam<BadTextRow> {};

// The bad text goes into the last field read, so every field before it was good.
TEST_P(BadText, InAnyFieldMakesNoMoveAndFiresNothing) {
    TesterRig rig;
    // The other coordinates are those of the working swap and of the cross at (3,2). If "2x" or "
    // 2" were read leniently as 2, both calls would act and Untouched would fail.
    rig.Move("2", "2", "3", GetParam().text);
    rig.Special("3", GetParam().text);
    EXPECT_TRUE(rig.Untouched());
}

// 99999999999 is above 2147483647, the largest 32 bit signed value, so it must be rejected rather
// than wrapped or clamped.
INSTANTIATE_TEST_SUITE_P(BoardNoViewTester, BadText,
                         testing::Values(BadTextRow{"empty", ""}, BadTextRow{"a letter", "x"},
                                         BadTextRow{"beyond a 32 bit integer", "99999999999"},
                                         BadTextRow{"digits then garbage", "2x"},
                                         BadTextRow{"a blank before the digits", " 2"}),
                         testnames::RowName{});

TEST(BoardNoViewTester, WithoutAResolverDoesNothingAndSaysSo) {
    TesterRig rig;
    // The cells typed below are the ones that work in the tests above, so only the missing
    // resolver can stop them. The fixture still owns its resolver, which Untouched goes on to
    // inspect.
    rig.tester->SetBoardController(nullptr);
    logging::ScopedLogCapture log;
    rig.Move("2", "2", "3", "2");
    rig.Special("3", "2");
    EXPECT_TRUE(rig.Untouched());
    EXPECT_TRUE(log.Contains("BoardNoViewTester: no board resolver set, the move is not made"));
    EXPECT_TRUE(log.Contains("BoardNoViewTester: no board resolver set, the special is not fired"));
}

}  // namespace
}  // namespace boardinput_test

#endif
