/*
 * Checks the board controller against the rules behind it: set-up, bounce curve, idle hint,
 * snapshot reload, sync checks, match search and tools. Each test builds its own PlayRig from a
 * named fixture board and calls Init before it touches orbs or pools. It then drives the
 * controller, advances the fake clock where time matters, and compares the view with the resolver,
 * the history or the log. Tests that make a swap end with an analytics reset, because that state
 * is static and outlives the rig.
 */
#include <gtest/gtest.h>

#include "PlayRig.h"
#include "analytics/Analytics.h"
#include "engine/tween/IRandomSource.h"
#include "engine/tween/TweenManager.h"

namespace boardplay_test {
namespace {

using board::BoardController;
using board::OrbController;

// A null container counts as zero, so a pool that was never made fails the count comparison
// instead of crashing the test.
std::size_t ChildCount(const engine::GameObject* container) {
    return container != nullptr ? container->ChildCount() : 0;
}

TEST(BoardSetup, TheBoardShownIsTheRulesLastStepWithItsOrbsPoolsAndSpecials) {
    struct Row {
        const char* board;
        bool reshuffled;
    };
    for (const Row& row : {Row{"crossCascade", false}, Row{"stripes", true}}) {
        SCOPED_TRACE(row.board);
        const FixtureBoard fixture = LoadFixtureBoard(row.board);
        PlayRig rig(fixture);
        EXPECT_EQ(rig.History().GetLastBoardSnapshot().reshuffleBoard, row.reshuffled);
        // Cleared by hand, so that the true expected after Init can only have been set by Init.
        rig.History().allBoardSnapshotsManaged = false;
        rig.Init();
        BoardController& c = rig.Controller();
        // Seven columns of five cells. The set merges duplicates, so 35 entries mean no orb sits
        // in two cells; a single null would still count as one entry, which the anchor check that
        // follows rules out.
        EXPECT_EQ(rig.OrbSet().size(), 35u);
        EXPECT_TRUE(rig.OrbsUnderTheirAnchors());
        EXPECT_EQ(rig.ViewPicture(), board::test::Picture(rig.History().GetLastBoardSnapshot().board));
        EXPECT_EQ(rig.ViewPicture(), rig.RulesPicture());
        EXPECT_EQ(rig.ViewPicture() == fixture.Picture(), !row.reshuffled);
        EXPECT_TRUE(rig.History().allBoardSnapshotsManaged);
        EXPECT_EQ(ChildCount(c.GlowComponents()->GetContainer()), 20u);
        EXPECT_EQ(ChildCount(c.BombComponents()->GetContainer()), 20u);
        EXPECT_EQ(rig.OrbObject({0, 0}).GetComponent<engine::SpriteRenderer>()->GetSprite()->Name(),
                  PlayRig::SpriteName(OrbType::BoardOrb, rig.Orb({0, 0})->GetElementType()));
        if (!row.reshuffled) {
            // The loaded cross took one copy of its pool, hung under its orb.
            EXPECT_EQ(ChildCount(c.CrossComponents()->GetContainer()), 19u);
            EXPECT_EQ(rig.OrbObject({1, 4}).ChildCount(), 1u);
            EXPECT_EQ(rig.Playing(shell::SoundsDictionary::CREATE_CROSS), 1);
            EXPECT_EQ(rig.OrbObject({1, 4}).GetComponent<engine::SpriteRenderer>()->GetSprite()->Name(),
                      PlayRig::SpriteName(OrbType::SpecialCross, ElementType::Plant));
        } else {
            EXPECT_EQ(ChildCount(c.CrossComponents()->GetContainer()), 20u);
        }
    }
}

// The loaded cross sets the special flag at set-up, so the first move's end carries it
// although that move makes no special.
TEST(BoardSetup, ALoadedSpecialMakesTheFirstMoveEndCarryTrue) {
    PlayRig rig(LoadFixtureBoard("quietMoveWithCross"));
    rig.Init();
    rig.Controller().SwapOrbs({2, 0}, {2, 1}, -1);
    // The whole move is already in the history here, before a frame has run: the rules resolve it
    // at once and the view plays it afterwards.
    ASSERT_EQ(rig.History().GetAllBoardSnapshots().size(), 1u);
    EXPECT_TRUE(rig.History().GetAllBoardSnapshots()[0].specials.empty());
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.Controller().Moving(); }));
    EXPECT_EQ(rig.EventNames(), (std::vector<std::string>{"OnValidSwap", "OnDeactivateOrbs(0)", "OnMatchEnd(true)"}));
    analytics::Analytics::ResetForTests();
}

// With bounceNum n a pass lasts 1/n; its dip falls a quarter of the way in and its rebound at
// three quarters. Each rebound is a quarter of the dip before it, and the next dip is as deep as
// that rebound was high. For n = 2 and force 1 a pass lasts 0.5: dip -1 at 0.125, rebound 0.25 at
// 0.375, then dip -0.25 at 0.625 and rebound 0.0625 at 0.875.
TEST(BoardSetup, TheLandingBounceHasOneDipAndReboundPerPass) {
    struct Row {
        const char* name;
        float bounceNum;
        float bounceForce;
        std::vector<std::pair<float, float>> keys;
    };
    // For 1.5 a pass lasts 2/3, and the started second pass is laid out in full: its rebound falls
    // at 2/3 + 1/2 = 7/6, after the closing key at 1. Zero passes leave just the two flat end
    // keys.
    const std::vector<Row> rows = {
        {"two passes",
         2.f,
         1.f,
         {{0.f, 0.f}, {0.125f, -1.f}, {0.375f, 0.25f}, {0.625f, -0.25f}, {0.875f, 0.0625f}, {1.f, 0.f}}},
        {"one and a half",
         1.5f,
         1.f,
         {{0.f, 0.f}, {1.f / 6.f, -1.f}, {0.5f, 0.25f}, {5.f / 6.f, -0.25f}, {1.f, 0.f}, {7.f / 6.f, 0.0625f}}},
        {"none", 0.f, 1.f, {{0.f, 0.f}, {1.f, 0.f}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const engine::AnimationCurve curve = BoardController::BuildBounceCurve(row.bounceNum, row.bounceForce);
        ASSERT_EQ(curve.Keys().size(), row.keys.size());
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            EXPECT_FLOAT_EQ(curve.Keys()[i].time, row.keys[i].first);
            EXPECT_FLOAT_EQ(curve.Keys()[i].value, row.keys[i].second);
        }
    }
    // Set-up builds it from the tables.
    PlayRig rig(LoadFixtureBoard("crossCascade"), Tuning{.bounceNum = 2.f, .bounceForce = 1.f});
    rig.Init();
    EXPECT_EQ(rig.Controller().BounceCurve(), BoardController::BuildBounceCurve(2.f, 1.f));
}

TEST(BoardHint, ThePairPulsesAfterTheIdleTimeUntilASwapStopsIt) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    const auto hint = rig.History().GetLastBoardSnapshot().suggestedMatch;
    ASSERT_TRUE(hint);
    OrbController* first = rig.Orb(hint->Item1);
    OrbController* second = rig.Orb(hint->Item2);
    c.TrySuggestMatch();
    // The rig's default idle time is 2 seconds: 1.9 is still short of it, and the 0.2 that follow
    // bring the total to 2.1, past the start of the pulse.
    rig.Harness().RunFor(1.9);
    EXPECT_EQ(first->GetGameObject().LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
    rig.Harness().RunFor(0.2);
    EXPECT_NE(first->GetGameObject().LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
    EXPECT_NE(second->GetGameObject().LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));

    c.SwapOrbs({2, 3}, {2, 4}, -1);
    // No frame has run since the swap, so the scale must be put back within the SwapOrbs call
    // itself.
    EXPECT_EQ(first->GetGameObject().LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
    EXPECT_EQ(second->GetGameObject().LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
    EXPECT_FALSE(c.IsInvoking(BoardController::k_suggestedMatchTimer));
    analytics::Analytics::ResetForTests();
}

// Unlike the idle hint, which a swap sets back to full size, these tweens are handed to the
// caller, one per orb of the pair, and the caller passes the list back to stop them.
TEST(BoardHint, StoppingTheTutorialsPulseLeavesTheScaleWhereItStood) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    EXPECT_TRUE(c.ShowThisSuggestedMatch(std::nullopt).empty());
    std::vector<engine::Tween> tweens = c.ShowThisSuggestedMatch(board::SuggestedMatch{{0, 0}, {1, 0}});
    ASSERT_EQ(tweens.size(), 2u);
    rig.Frames(10);
    const engine::Vector3 scale = rig.OrbObject({0, 0}).LocalScale();
    EXPECT_NE(scale, (engine::Vector3{1.f, 1.f, 1.f}));
    c.StopThisSuggestedMatch(tweens);
    rig.Frames(5);
    EXPECT_EQ(rig.OrbObject({0, 0}).LocalScale(), scale);
}

TEST(BoardSnapshotLoad, ARebuildMakesNewOrbsAndPoolsAndABadBoardChangesNothing) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    std::vector<engine::Ref<OrbController>> old;
    for (const auto& column : c.Board()) old.insert(old.end(), column.begin(), column.end());
    const engine::GameObject* oldGlows = c.GlowComponents()->GetContainer();
    rig.Frames(400);  // the set-up's creation sound has ended

    board::BoardSnapshot snapshot;
    // Stepping by 1 along x and by 2 along y keeps neighbours different: (0,0) gets 0, (1,0) gets
    // 1, (0,1) gets 2. The plain orbs therefore form no match.
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 5; ++y)
            snapshot.board[x][y] = {OrbType::BoardOrb, static_cast<ElementType>((x + 2 * y) % 5)};
    }
    snapshot.board[3][2] = {OrbType::SpecialColorBomb, ElementType::Water};
    snapshot.board[5][1] = {OrbType::SpecialCross, ElementType::Light};
    c.LoadSnapshot(snapshot);
    EXPECT_EQ(rig.ViewPicture(), board::test::Picture(snapshot.board));
    // The controller has let go of the old orbs at once, although the objects themselves last
    // until the next frame has run.
    for (const auto& orb : old) EXPECT_EQ(rig.OrbSet().count(orb.Get()), 0u);
    EXPECT_EQ(rig.OrbSet().size(), 35u);
    EXPECT_TRUE(old.front());  // gone at the end of the frame
    EXPECT_EQ(rig.Playing(shell::SoundsDictionary::CREATE_CROSS), 1);
    EXPECT_EQ(rig.Playing(shell::SoundsDictionary::CREATE_BOMB), 1);
    rig.Frames(1);
    for (const auto& orb : old) EXPECT_FALSE(orb);
    EXPECT_NE(c.GlowComponents()->GetContainer(), oldGlows);
    EXPECT_EQ(ChildCount(c.GlowComponents()->GetContainer()), 20u);
    // The colour bomb in the snapshot takes nothing from this pool; only the cross draws a copy
    // from its own.
    EXPECT_EQ(ChildCount(c.BombComponents()->GetContainer()), 20u);
    EXPECT_EQ(ChildCount(c.CrossComponents()->GetContainer()), 19u);
    EXPECT_TRUE(rig.OrbsUnderTheirAnchors());

    // Kept as pointers: a board rebuilt with the same layout would give the same picture but a
    // different set.
    const auto orbs = rig.OrbSet();
    board::BoardSnapshot bad = snapshot;
    bad.board[4][4].ElementType = static_cast<ElementType>(7);
    rig.log.Clear();
    c.LoadSnapshot(bad);
    EXPECT_TRUE(rig.Logged("BoardController: snapshot refused, the board stays as it is: cell (4, 4) holds element 7"));
    rig.Frames(1);
    EXPECT_EQ(rig.OrbSet(), orbs);
    EXPECT_EQ(rig.ViewPicture(), board::test::Picture(snapshot.board));
}

TEST(BoardSyncChecks, EachDifferingCellIsListedAgainstTheSnapshotAndTheRules) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    c.CheckBoardWithSnapshot();
    c.CheckBoardWithResolver();
    EXPECT_FALSE(rig.SyncProblemLogged());
    // SetType changes the view's orb alone; the snapshot and the resolver keep the old values, so
    // both checks must report the same two cells.
    rig.Orb({2, 3})->SetType(ElementType::Shadow, nullptr, nullptr, OrbType::BoardOrb);
    rig.Orb({4, 0})->SetType(ElementType::Shadow, nullptr, nullptr, OrbType::SpecialCross);
    c.CheckBoardWithSnapshot();
    c.CheckBoardWithResolver();
    const std::vector<std::string> lines = rig.log.Texts();
    EXPECT_NE(
        std::find(
            lines.begin(), lines.end(),
            "SYNC PROBLEM  BETWEEN   --->>   BOARD CONTROLLER AND BOARD SNAPSHOT --->  DIFF = (2 , 3)  ;(4 , 0)  ;"),
        lines.end());
    EXPECT_NE(
        std::find(
            lines.begin(), lines.end(),
            "SYNC PROBLEM  BETWEEN   --->>   BOARD CONTROLLER AND BOARD RESOLVER --->  DIFF = (2 , 3)  ;(4 , 0)  ;"),
        lines.end());
}

TEST(BoardSearch, PossibleMatchesAreTheNeighbourListsWorkedByHand) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    const auto grid = LoadFixtureBoard("possibleMatches").Grid();
    board::BoardGrid<ElementType> elements{};
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 5; ++y) elements[x][y] = grid[x][y].elementType;
    }
    c.LoadBoard(elements);
    // Each list names three cells one step from a match, the cell that has to move first. Moving
    // (0,3) to (0,4) completes a row with (1,4) and (2,4); moving (3,3) to (3,2) completes a
    // column with (3,1) and (3,0).
    EXPECT_EQ(c.GetPossibleMatches(),
              (std::vector<std::vector<Vector2Integer>>{{{0, 3}, {1, 4}, {2, 4}}, {{3, 3}, {3, 1}, {3, 0}}}));
    EXPECT_EQ(c.GetOrbTypeAt({3, 3}), ElementType::Fire);
    // Columns run from 0 to 6, so 7 is off the board and yields Count, the no-element value.
    EXPECT_EQ(c.GetOrbTypeAt({7, 0}), ElementType::Count);
}

TEST(BoardSearch, TheTouchHighlightShowsTheOrbsElementAtTheOrb) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    engine::GameObject* highlight = rig.View().m_orbGlow.Get();
    ASSERT_NE(highlight, nullptr);
    c.HighlightOrbStart({3, 1});
    EXPECT_TRUE(highlight->ActiveSelf());
    EXPECT_EQ(highlight->Position(), rig.OrbObject({3, 1}).Position());
    EXPECT_EQ(highlight->GetComponent<engine::SpriteRenderer>()->GetSprite()->Name(),
              PlayRig::SpriteName(OrbType::HighlightOrb, ElementType::Fire));
    c.HighlightOrbEnd();
    EXPECT_FALSE(highlight->ActiveSelf());
}

// Hands out a fixed list of numbers in order and ignores the requested range. Asking for more than
// were given throws from at(), so an extra draw fails the test.
class ScriptedDisplayRandom final : public engine::IRandomSource {
public:
    explicit ScriptedDisplayRandom(std::vector<float> values) : m_values(std::move(values)) {}
    float Range(float, float) override { return m_values.at(m_next++); }

private:
    std::vector<float> m_values;
    std::size_t m_next = 0;
};

TEST(BoardTools, TheOperationsNothingCallsStillWork) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    EXPECT_TRUE(c.CanMove());
    c.BlockAllSwaps(true);
    EXPECT_FALSE(c.CanMove());
    c.BlockAllSwaps(false);
    EXPECT_TRUE(c.CanMove());

    // Three orbs are asked for but just two numbers are scripted: Water comes from the queue
    // filled by AddSpecificOrbsOnTop without a draw, then 2.5 yields Plant and 5 yields Shadow.
    engine::TweenManager::Of(rig.Engine())
        .SetRandomSource(std::make_unique<ScriptedDisplayRandom>(std::vector<float>{2.5f, 5.f}));
    c.AddSpecificOrbsOnTop({ElementType::Water});
    EXPECT_EQ(c.GenerateElementOrbsOnTop(3),
              (std::vector<ElementType>{ElementType::Water, ElementType::Plant, ElementType::Shadow}));

    // The limit only feeds the logged guard: the swap still plays.
    c.LimitSwapTo({0, 0}, {1, 0});
    c.SwapOrbs({2, 3}, {2, 4}, -1);
    EXPECT_TRUE(rig.Logged(BoardController::k_moveGuardLine));
    // Later events are absent because no frame runs after the swap.
    EXPECT_EQ(rig.EventNames(), std::vector<std::string>{"OnValidSwap"});
    analytics::Analytics::ResetForTests();
}

}  // namespace
}  // namespace boardplay_test
