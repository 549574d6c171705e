/*
 * Drives the board's input component with scripted touches and checks which cell a screen point
 * reads and which events a gesture raises. The table tests build a new InputRig per row, turn
 * scene points or Step values into touches, and compare the results as text; the gesture rows
 * compare the whole event list, so order and repeats count. A block grid is shared by pointer with
 * the component, so a test can lock a cell in the middle of a script.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "InputRig.h"
#include "TestNames.h"

namespace boardinput_test {
namespace {

using board::Vector2Integer;

// The markers put the board's left edge at scene x -3.5 and its bottom edge at y -2.5, with cells
// one unit wide. Scene (-3, -2) is half a unit inside both edges and so reads cell (0, 0).
struct SlotRow {
    const char* name;
    engine::Vector2 scene;
    Vector2Integer cell;
};

void PrintTo(const SlotRow& row, std::ostream* out) { *out << row.name; }

class CellUnderFinger : public testing::TestWithParam<SlotRow> {};

TEST_P(CellUnderFinger, MapsScenePointsThroughTheTwoMarkers) {
    InputRig rig;
    const SlotRow& row = GetParam();
    EXPECT_EQ(CellName(rig.input->GetSlotInBoardPosition(rig.ScreenOf(row.scene))), CellName(row.cell));
}

constexpr Vector2Integer k_none = board::InputManager::k_noCell;

// The edges are not symmetric. Scene x -4 is 0.5 left of the edge at -3.5 and still reads column
// 0, while -4.6 is 1.1 left of it and reads no cell. On the right, the edge itself at 3.5 is
// already off the board. The bottom edge counts as row 0, the top edge as nothing.
INSTANTIATE_TEST_SUITE_P(InputManager, CellUnderFinger,
                         testing::Values(SlotRow{"bottom left cell", {-3.f, -2.f}, {0, 0}},
                                         SlotRow{"half a cell left of the board is column 0", {-4.f, 0.f}, {0, 2}},
                                         SlotRow{"bottom edge belongs to row 0", {0.f, -2.5f}, {3, 0}},
                                         SlotRow{"more than a cell left of the board", {-4.6f, 0.f}, k_none},
                                         SlotRow{"right edge is off the board", {3.5f, 0.f}, k_none},
                                         SlotRow{"top edge is off the board", {0.f, 2.5f}, k_none},
                                         SlotRow{"far off screen", {-1.0e9f, 0.f}, k_none}),
                         testnames::RowName{});

// A touch at the screen position given for a cell reads that cell, for every cell; no
// position off the board.
TEST(InputManager, EachCellsScreenPositionReadsThatCell) {
    InputRig rig;
    for (int x = 0; x < board::BoardModel::k_columnCount; ++x) {
        for (int y = 0; y < board::BoardModel::k_rowCount; ++y) {
            const std::optional<engine::Vector2> screen = rig.input->ScreenPositionOfSlot({x, y});
            ASSERT_TRUE(screen.has_value());
            EXPECT_EQ(CellName(rig.input->GetSlotInBoardPosition(*screen)), CellName({x, y}));
        }
    }
    EXPECT_FALSE(rig.input->ScreenPositionOfSlot(k_none).has_value());
    EXPECT_FALSE(rig.input->ScreenPositionOfSlot({board::BoardModel::k_columnCount, 0}).has_value());
}

// One gesture step per frame, scripted on finger 0.
struct Step {
    enum class Kind { Down, Move, Up, Cancel, Wait, Disable, Enable, Lock } kind;
    // Field order matters: the functions below fill a Step by position, and Wait and Lock pass {}
    // or 0 for the fields they skip.
    engine::Vector2 scene{};
    float seconds = 0.f;
    Vector2Integer cell{};
};

Step Down(int x, int y) { return {Step::Kind::Down, InputRig::CentreOf({x, y})}; }
Step MoveTo(int x, int y) { return {Step::Kind::Move, InputRig::CentreOf({x, y})}; }
// Above the board's top edge.
Step MoveOff() { return {Step::Kind::Move, {0.f, 4.f}}; }
// Scene y 4 is above the top edge at 2.5 but within the camera's half-height of 8, so the touch
// lands on the screen and on no cell.
Step DownOff() { return {Step::Kind::Down, {0.f, 4.f}}; }
Step Up() { return {Step::Kind::Up}; }
Step Cancel() { return {Step::Kind::Cancel}; }
Step Wait(float seconds) { return {Step::Kind::Wait, {}, seconds}; }
Step Disable() { return {Step::Kind::Disable}; }
Step Enable() { return {Step::Kind::Enable}; }
Step Lock(int x, int y) { return {Step::Kind::Lock, {}, 0.f, {x, y}}; }

struct GestureRow {
    const char* name;
    std::vector<Step> steps;
    // "began x,y", "swap a,b>c,d", "double x,y", "ended", and "tracked" with the
    // begin and release cells of the touch action.
    std::vector<std::string> events;
};

void PrintTo(const GestureRow& row, std::ostream* out) { *out << row.name; }

class Gestures : public testing::TestWithParam<GestureRow> {};

TEST_P(Gestures, RaiseTheirEventsInOrder) {
    InputRig rig;
    auto grid = std::make_shared<board::BoardBlockRule>();
    // The component and the test hold the same grid, so a Lock step later in the script reaches
    // the rule without a second SetBlockRule.
    rig.input->SetBlockRule(grid);
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case Step::Kind::Down: rig.Down(step.scene); break;
        case Step::Kind::Move: rig.MoveTo(step.scene); break;
        case Step::Kind::Up: rig.Up(); break;
        case Step::Kind::Cancel: rig.Cancel(); break;
        case Step::Kind::Wait: rig.Harness().RunFor(step.seconds); break;
        case Step::Kind::Disable: rig.input->DisableInput(); break;
        case Step::Kind::Enable: rig.input->EnableInput(); break;
        case Step::Kind::Lock: (*grid)[step.cell.x][step.cell.y] = true; break;
        }
    }
    EXPECT_EQ(rig.events, GetParam().events);
}

// In the swipe row the press raises began, the move to (3, 2) raises swap and ended, and the move
// to (4, 2) raises ended alone. The release is then tracked and raises ended twice, whereas the
// quick tap, released where it began, gets one. Waits of 0.3 s outlast the 0.25 s tap delay. A
// point off the board is tracked as 0.-1, even at scene x 0, which lies in column 3.
INSTANTIATE_TEST_SUITE_P(
    InputManager, Gestures,
    testing::Values(
        // The first other cell ends the gesture; a finger resting on a board
        // cell after that ends it again every frame, and never swaps again.
        GestureRow{"swipe onto a neighbour and on",
                   {Down(2, 2), MoveTo(3, 2), MoveTo(4, 2), Up()},
                   {"began 2,2", "swap 2,2>3,2", "ended", "ended", "tracked 2.2.4.2", "ended", "ended"}},
        GestureRow{"diagonal slide ends without a swap",
                   {Down(2, 2), MoveTo(3, 3), Up()},
                   {"began 2,2", "ended", "tracked 2.2.3.3", "ended", "ended"}},
        GestureRow{
            "quick tap is a double click", {Down(3, 1), Up()}, {"began 3,1", "tracked 3.1.3.1", "double 3,1", "ended"}},
        GestureRow{"tap held past the delay only ends",
                   {Down(3, 1), Wait(0.3f), Up()},
                   {"began 3,1", "tracked 3.1.3.1", "ended"}},
        GestureRow{"quick tap begun on a locked cell fires nothing but still ends",
                   {Down(2, 2), Up(), Lock(2, 2), Down(2, 2), Up()},
                   {"began 2,2", "tracked 2.2.2.2", "double 2,2", "ended", "tracked 2.2.2.2", "ended"}},
        GestureRow{
            "touch begun on a locked neighbour swaps nothing",
            {Down(2, 2), Up(), Wait(0.3f), Lock(3, 2), Down(3, 2), Up()},
            {"began 2,2", "tracked 2.2.2.2", "double 2,2", "ended", "ended", "tracked 3.2.3.2", "ended", "ended"}},
        // The open gesture survives the disabled release, so the next touch
        // opens none and is measured from the old start cell.
        GestureRow{"release with input off only tracks",
                   {Down(2, 2), Disable(), Up(), Enable(), Down(3, 2), Up()},
                   {"began 2,2", "tracked 2.2.2.2", "swap 2,2>3,2", "ended", "tracked 3.2.3.2", "ended", "ended"}},
        GestureRow{"cancelled touch leaves its gesture open",
                   {Down(2, 2), Cancel(), Down(3, 2), Up()},
                   {"began 2,2", "swap 2,2>3,2", "ended", "tracked 3.2.3.2", "ended", "ended"}},
        GestureRow{"release off the board", {Down(3, 1), MoveOff(), Up()}, {"began 3,1", "tracked 3.1.0.-1", "ended"}},
        GestureRow{"tap off the board before any gesture is no double click",
                   {DownOff(), Up()},
                   {"tracked 0.-1.0.-1", "ended"}}),
    testnames::RowName{});

TEST(InputManager, AFingerRestingAfterItsSwipeEndsTheHighlightEveryFrame) {
    InputRig rig;
    rig.Down(InputRig::CentreOf({2, 2}));
    rig.MoveTo(InputRig::CentreOf({3, 2}));
    rig.Harness().RunFrames(3);
    // The move frame gives the swap and the first ended; the three idle frames add one ended
    // apiece, four in total.
    EXPECT_EQ(rig.events, (std::vector<std::string>{"began 2,2", "swap 2,2>3,2", "ended", "ended", "ended", "ended"}));
}

TEST(InputManager, ATapTracksItsCellsAndTheMillisecondsHeldOnTheWallClock) {
    InputRig rig;
    const std::chrono::system_clock::time_point start{std::chrono::seconds(1704067200)};
    rig.Harness().SetWallClock(start);
    rig.Down(InputRig::CentreOf({3, 1}));
    // The press and the release take one frame each, far less than 120 ms, so the 120 in the
    // tracked action can come only from the wall clock and not from frame time.
    rig.Harness().SetWallClock(start + std::chrono::milliseconds(120));
    rig.Up();
    EXPECT_EQ(rig.tracked, (std::vector<std::string>{"section.match.user.touch.3.1.3.1.120 user.interaction user"}));
}

TEST(InputManager, AChangeToTheBlockGridAfterItIsSetTakesEffectAtOnce) {
    InputRig rig;
    auto grid = std::make_shared<board::BoardBlockRule>();
    rig.input->SetBlockRule(grid);
    // The first event tells whether the cell was open: began comes at the press, while a locked
    // cell shows nothing before the release is tracked. Clearing the list keeps the last tap's
    // events out, and the 0.3 s run outlasts the 0.25 s tap delay.
    const auto tap = [&rig] {
        rig.events.clear();
        rig.Down(InputRig::CentreOf({4, 3}));
        rig.Up();
        rig.Harness().RunFor(0.3);
        return rig.events.front();
    };
    EXPECT_EQ(tap(), "began 4,3");
    (*grid)[4][3] = true;
    EXPECT_EQ(tap(), "tracked 4.3.4.3");
    (*grid)[4][3] = false;
    EXPECT_EQ(tap(), "began 4,3");
    (*grid)[4][3] = true;
    // The grid still locks (4, 3) here, so a began after this call shows that the rule itself was
    // dropped.
    rig.input->ClearBlockRule();
    EXPECT_EQ(tap(), "began 4,3");
}

}  // namespace
}  // namespace boardinput_test
