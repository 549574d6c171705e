/*
 * Checks how a match decides who moves, how many swaps are left and when the turn passes. A
 * TurnResolver is built on a history, the match data and a seed, ChooseFirstPlayer opens turn 1,
 * and then each move is an IncrementSwapCount, where swaps cost something, followed by ChangeTurn.
 * The tests compare the whole TurnSnapshot after each step, and also cover the events, the first
 * player draw and a loaded snapshot.
 */
#include "BattleTestSupport.h"

#include "battle/rules/TurnResolver.h"

namespace battle {
namespace {

using namespace battle::test;
using board::test::ScriptedRandom;

class TurnResolverTest : public BattleTest {};

// One move and the snapshot expected once it has ended: side, turn number, swaps left, and whether
// the turn has just changed.
struct Step {
    enum Kind { Swap, SwapWithSpecial, InvalidSwap, Forced } kind;
    TurnSnapshot after;
};

// The steps of a case run on one resolver, so each expected snapshot builds on the one before it.
struct TurnCase {
    const char* name;
    GameMode mode;
    std::string firstPlayer;
    TurnSnapshot first;
    std::vector<Step> steps;
};

// PvP swaps cost one each (valid or not); the move's end gives one back for a special;
// no swap left, or a forced change, passes the turn. PvE costs nothing.
const TurnCase k_turns[] = {
    {"SecondPlayerNamedFirst", GameMode::PVP, "B", {GroupType::Enemy, 1, 2, false}, {}},
    {"TwoSwapsPassTheTurn",
     GameMode::PVP,
     "A",
     {GroupType::Ally, 1, 2, false},
     {{Step::Swap, {GroupType::Ally, 1, 1, false}}, {Step::Swap, {GroupType::Enemy, 2, 2, true}},
      {Step::Swap, {GroupType::Enemy, 2, 1, false}}, {Step::Swap, {GroupType::Ally, 3, 2, true}}}},
    {"ASpecialGivesASwapBack",
     GameMode::PVP,
     "A",
     {GroupType::Ally, 1, 2, false},
     {{Step::SwapWithSpecial, {GroupType::Ally, 1, 2, false}}, {Step::Swap, {GroupType::Ally, 1, 1, false}},
      {Step::Swap, {GroupType::Enemy, 2, 2, true}}}},
    {"AnInvalidSwapWithOneLeftPasses",
     GameMode::PVP,
     "A",
     {GroupType::Ally, 1, 2, false},
     {{Step::Swap, {GroupType::Ally, 1, 1, false}}, {Step::InvalidSwap, {GroupType::Enemy, 2, 2, true}}}},
    {"AForcedChangePassesWhateverIsLeft",
     GameMode::PVP,
     "A",
     {GroupType::Ally, 1, 2, false},
     {{Step::Forced, {GroupType::Enemy, 2, 2, true}}, {Step::Forced, {GroupType::Ally, 3, 2, true}}}},
    // Ten moves, three with specials: 2 + 3 swaps, still turn 1.
    {"PveKeepsTheMove",
     GameMode::PVE,
     "",
     {GroupType::Ally, 1, 2, false},
     {{Step::Swap, {GroupType::Ally, 1, 2, false}},
      {Step::SwapWithSpecial, {GroupType::Ally, 1, 3, false}},
      {Step::Swap, {GroupType::Ally, 1, 3, false}},
      {Step::Swap, {GroupType::Ally, 1, 3, false}},
      {Step::SwapWithSpecial, {GroupType::Ally, 1, 4, false}},
      {Step::Swap, {GroupType::Ally, 1, 4, false}},
      {Step::InvalidSwap, {GroupType::Ally, 1, 4, false}},
      {Step::Swap, {GroupType::Ally, 1, 4, false}},
      {Step::Swap, {GroupType::Ally, 1, 4, false}},
      {Step::SwapWithSpecial, {GroupType::Ally, 1, 5, false}}}},
};

TEST_F(TurnResolverTest, SwapAccounting) {
    for (const TurnCase& c : k_turns) {
        SnapshotManager history;
        // Both arms are converted to MatchData because a conditional expression needs one common
        // type.
        const MatchData match = c.mode == GameMode::PVP ? MatchData(Pvp({}, {}, c.firstPlayer)) : MatchData(Pve({}, {}));
        TurnResolver turns(history, match, c.mode == GameMode::PVP ? 5 : -1);
        turns.ChooseFirstPlayer(c.mode);
        EXPECT_EQ(turns.TurnSnapshot(), c.first) << c.name;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const bool pvp = c.mode == GameMode::PVP;
            switch (step.kind) {
            case Step::Swap:
            case Step::SwapWithSpecial:
                // The cost is counted before ChangeTurn, which decides from what is left. A
                // special made with 2 swaps goes 2 - 1 + 1 = 2 and the side keeps the turn; a
                // plain swap made with 1 left reaches 0 and passes it.
                if (pvp) turns.IncrementSwapCount();
                turns.ChangeTurn(false, step.kind == Step::SwapWithSpecial);
                break;
            // An invalid PvP swap costs the same as a plain one. In PvE nothing is called, so the
            // snapshot has to stay as it was.
            case Step::InvalidSwap:
                if (pvp) {
                    turns.IncrementSwapCount();
                    turns.ChangeTurn(false, false);
                }
                break;
            // The first argument forces the change, so the side passes even with both swaps
            // unused.
            case Step::Forced: turns.ChangeTurn(true, false); break;
            }
            EXPECT_EQ(turns.TurnSnapshot(), step.after) << c.name << " step " << i;
        }
    }
}

TEST_F(TurnResolverTest, TheEventsSeeThePreviousSnapshotAndThePlayerFollowsTheSide) {
    SnapshotManager history;
    const PVPMatchData pvp = Pvp({}, {}, "A");
    TurnResolver turns(history, pvp, 5);
    std::vector<std::string> events;
    // Reads the resolver's snapshot while the event is running, to record what a listener would
    // see there: the turn before the one announced.
    turns.OnTurnChange.Add([&](GroupType side, std::int32_t turn) {
        events.push_back("turn " + std::to_string(static_cast<int>(side)) + " " + std::to_string(turn) + " seen " +
                         std::to_string(turns.TurnSnapshot().turn));
    });
    turns.OnTurnChangeSemaforo.Add([&](GroupType side, std::int32_t turn, std::int32_t swaps, bool changed) {
        events.push_back("lights " + std::to_string(static_cast<int>(side)) + " " + std::to_string(turn) + " " +
                         std::to_string(swaps) + " " + (changed ? "changed" : "kept"));
    });
    turns.ChooseFirstPlayer(GameMode::PVP);
    EXPECT_EQ(turns.CurrentPlayer(), pvp.Player1);
    turns.ChangeTurn(true, false);
    EXPECT_EQ(turns.CurrentPlayer(), pvp.Player2);
    // Sides print as numbers, 0 for the Ally and 1 for the Enemy. OnTurnChange comes before
    // OnTurnChangeSemaforo, and the opening turn counts as kept, not changed.
    EXPECT_EQ(events, (std::vector<std::string>{"turn 0 1 seen 0", "lights 0 1 2 kept", "turn 1 2 seen 1",
                                                "lights 1 2 2 changed"}));
}

// Kept as the server runs it: with no first player named, a draw of 0 to 9 above 5 gives
// the Ally, so the Ally starts four times in ten.
TEST_F(TurnResolverTest, TheFirstPlayerDrawIsBiasedTowardTheEnemy) {
    for (int draw = 0; draw < 10; ++draw) {
        // The source is replaced before the resolver is built, and each pass scripts the single
        // value its draw will return.
        BattleRandom::SetFirstPlayerForTests(std::make_unique<ScriptedRandom>(std::deque<int>{draw}));
        SnapshotManager history;
        TurnResolver turns(history, Pvp({}, {}, ""), -1); // -1 keeps the scripted source
        turns.ChooseFirstPlayer(GameMode::PVP);
        EXPECT_EQ(turns.CurrentGroupType(), draw > 5 ? GroupType::Ally : GroupType::Enemy) << draw;
    }
}

// The draw comes from the class-wide subtractive generator seeded with the PvP seed, so
// the same seed always picks the same side, whatever ran before.
TEST_F(TurnResolverTest, TheSeededDrawRepeats) {
    std::vector<GroupType> first;
    for (int run = 0; run < 2; ++run) {
        for (const std::int32_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
            SnapshotManager history;
            TurnResolver turns(history, Pvp({}, {}, ""), seed);
            turns.ChooseFirstPlayer(GameMode::PVP);
            // The first run records a side for each seed and the second compares. Seeds run from 1
            // to 8 in order, so the side of a seed sits at index seed - 1.
            if (run == 0) first.push_back(turns.CurrentGroupType());
            else EXPECT_EQ(turns.CurrentGroupType(), first[static_cast<std::size_t>(seed - 1)]) << seed;
        }
        BattleRandom::FirstPlayer().Next(0, 10); // disturb the shared source between runs
    }
}

// Loading replaces the side, the turn and the swaps, but CurrentPlayer still returns the player
// set earlier, here Player1 although the Enemy is to move.
TEST_F(TurnResolverTest, LoadingASnapshotKeepsThePlayer) {
    SnapshotManager history;
    const PVPMatchData pvp = Pvp({}, {}, "A");
    TurnResolver turns(history, pvp, 5);
    turns.ChooseFirstPlayer(GameMode::PVP);
    turns.LoadSnapshot({GroupType::Enemy, 7, 1, true});
    EXPECT_EQ(turns.TurnSnapshot(), (TurnSnapshot{GroupType::Enemy, 7, 1, true}));
    EXPECT_EQ(turns.CurrentPlayer(), pvp.Player1);
    // The loaded snapshot has one swap left, so a single swap uses it up: turn 7 of the Enemy
    // becomes turn 8 of the Ally with 2 swaps. Play goes on from the loaded numbers.
    turns.IncrementSwapCount();
    turns.ChangeTurn(false, false);
    EXPECT_EQ(turns.TurnSnapshot(), (TurnSnapshot{GroupType::Ally, 8, 2, true}));
}

} // namespace
} // namespace battle
