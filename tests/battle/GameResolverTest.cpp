#include "BattleTestSupport.h"
#include "PveHistory.h"

#include "battle/rules/Bot.h"
#include "battle/rules/GameResolver.h"
#include "battle/rules/PVECombatResolver.h"
#include "board/rules/SubtractiveRandom.h"
#include "data/PropsData.h"
#include "json/Json.h"
#include "logging/Logger.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>
#include <thread>

namespace battle {
namespace {

using namespace battle::test;
using board::test::Bag;
using board::test::ParseBoard;

class GameResolverTest : public BattleTest {};

// The golden match. Ally "A" moves first with Pyra (Fire, attack 20, mana 6, a single
// attack) and Tide (Water, attack 15, mana 8); the Enemy "B" has Sprout (Plant, 120 life)
// and Glim (Light, 100 life). Collect multiplier 1.5, PvP damage multiplier 0.75, Water
// against Plant 0.5.
TablesBuilder GoldenTables() {
    return TablesBuilder()
        .Specie("Pyra", ElementType::Fire, UltimateType::SingleAttack, Stats{20, 200, 6, 50})
        .Specie("Tide", ElementType::Water, UltimateType::AreaAttack, Stats{15, 150, 8, 40})
        .Specie("Sprout", ElementType::Plant, UltimateType::SingleHeal, Stats{10, 120, 5, 30})
        .Specie("Glim", ElementType::Light, UltimateType::AreaHeal, Stats{12, 100, 10, 30})
        .Gameplay("k_CollectElementMuliplier", 1.5f)
        .Gameplay("k_PVPdamageMultiplier", 0.75f)
        .Damage(ElementType::Plant, ElementType::Water, 0.5f);
}

// No line and two possible moves' worth of setup: swapping (2,0) and (3,0) lines up three
// Fire on row 0. The bag refills row 4 with W W L (then W W L W lets (2,4) and (3,4)
// swap into three Water), then F P S (leaving S S S possible on row 3). No refill lines
// anything up, and every board at rest has a move, so nothing reshuffles.
PVPMatchData GoldenMatch() {
    PVPMatchData match = Pvp({Entry("Pyra"), Entry("Tide")}, {Entry("Sprout"), Entry("Glim")}, "A");
    match.boardToLoad = ParseBoard({"L S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L",
                                    "F F W F S F W"});
    match.ColorBagData = Bag("WWLFPSLWFPS");
    match.Seed = 3;
    return match;
}

const Vector2Integer k_move1[] = {{2, 0}, {3, 0}};
const Vector2Integer k_move2[] = {{2, 4}, {3, 4}};

void Move1(GameResolver& resolver) { ASSERT_TRUE(resolver.GetBoardResolver().SwapOrbs(k_move1[0], k_move1[1], -1).Ok()); }
void Move2(GameResolver& resolver) { ASSERT_TRUE(resolver.GetBoardResolver().SwapOrbs(k_move2[0], k_move2[1], 0).Ok()); }

const AlienSnapshot& Creature(const GameSnapshot& step, GroupType side, int position) {
    const auto& group = side == GroupType::Ally ? step.combatSnapshot.player1Aliens : step.combatSnapshot.player2Aliens;
    return group->gameAliens.at(static_cast<std::size_t>(position));
}

// The values worked by hand for the golden match's first two moves.
void ExpectGolden(const SnapshotManager& history) {
    ASSERT_EQ(history.GameSnapshots().size(), 3u);
    const GameSnapshot& first = *history.GameSnapshots()[0];
    EXPECT_EQ(first.turnSnapshot, (TurnSnapshot{GroupType::Ally, 1, 2, false}));
    EXPECT_EQ(first.tavinCnt, 0);

    // Move 1: three Fire. Pyra gains trunc(1.5 x 3) = 4 magic. No focus: the sequence at 0
    // holds 223, x 2 living / 256 = 1.74, so Glim. Damage ceiling(0.75 x ceiling(1 x 20 x
    // 3)) = 45. One swap spent of two; the step records the position after the draw.
    const GameSnapshot& one = *history.GameSnapshots()[1];
    EXPECT_EQ(Creature(one, GroupType::Ally, 0).alienModel.CurrentMagic, 4.0f);
    EXPECT_EQ(Creature(one, GroupType::Ally, 1).alienModel.CurrentMagic, 0.0f);
    ASSERT_EQ(one.combatSnapshot.alienAttackers.size(), 1u);
    const AlienAttacker& fire = one.combatSnapshot.alienAttackers[0];
    EXPECT_EQ(fire.Attacker.alienModel.Name, "Pyra");
    EXPECT_EQ(fire.Attacker.alienModel.CurrentMagic, 4.0f);
    ASSERT_EQ(fire.AlienDefenderDamage.size(), 1u);
    EXPECT_EQ(fire.AlienDefenderDamage[0].Item1.alienModel.Name, "Glim");
    EXPECT_EQ(fire.AlienDefenderDamage[0].Item2, (AlienDamage{45, 3.0f}));
    EXPECT_EQ(fire.AlienDefenderDamage[0].Item3, 0.0f);
    EXPECT_EQ(Creature(one, GroupType::Enemy, 1).alienModel.CurrentEnergy, 55);
    EXPECT_EQ(Creature(one, GroupType::Enemy, 0).alienModel.CurrentEnergy, 120);
    ASSERT_EQ(one.combatSnapshot.AliensMagicAfterOrbsCollect.size(), 1u);
    EXPECT_EQ(one.combatSnapshot.AliensMagicAfterOrbsCollect[0].aliens.size(), 1u);
    EXPECT_EQ(one.combatSnapshot.actualPlayerGroup, GroupType::Ally);
    EXPECT_EQ(one.turnSnapshot, (TurnSnapshot{GroupType::Ally, 1, 1, false}));
    EXPECT_EQ(one.tavinCnt, 1);
    EXPECT_FALSE(one.combatSnapshot.gameFinished);

    // Move 2: three Water aimed at Sprout (position 0, alive: no draw). Tide gains 4.
    // Damage ceiling(0.75 x ceiling(0.5 x 15 x 3)) = ceiling(0.75 x 23) = ceiling(17.25) =
    // 18. The last swap passes the turn.
    const GameSnapshot& two = *history.GameSnapshots()[2];
    EXPECT_EQ(Creature(two, GroupType::Ally, 0).alienModel.CurrentMagic, 4.0f);
    EXPECT_EQ(Creature(two, GroupType::Ally, 1).alienModel.CurrentMagic, 4.0f);
    ASSERT_EQ(two.combatSnapshot.alienAttackers.size(), 1u);
    const AlienAttacker& water = two.combatSnapshot.alienAttackers[0];
    EXPECT_EQ(water.Attacker.alienModel.Name, "Tide");
    EXPECT_EQ(water.AlienDefenderDamage.at(0).Item1.alienModel.Name, "Sprout");
    EXPECT_EQ(water.AlienDefenderDamage.at(0).Item2, (AlienDamage{18, 3.0f}));
    EXPECT_EQ(Creature(two, GroupType::Enemy, 0).alienModel.CurrentEnergy, 102);
    EXPECT_EQ(Creature(two, GroupType::Enemy, 1).alienModel.CurrentEnergy, 55);
    EXPECT_EQ(two.turnSnapshot, (TurnSnapshot{GroupType::Enemy, 2, 2, true}));
    EXPECT_EQ(two.tavinCnt, 1);
}

std::unique_ptr<GameResolver> StartGolden(const TablesBuilder& tables) {
    auto resolver = std::make_unique<GameResolver>(tables.Build());
    const GameResolverResult result = resolver->Init(GoldenMatch());
    EXPECT_TRUE(result) << result.message;
    return resolver;
}

// The first step already holds the first board step, both group snapshots, turn 1 with 2
// swaps and sequence position 0.
TEST_F(GameResolverTest, TheFirstPvpSnapshot) {
    auto resolver = StartGolden(GoldenTables());
    EXPECT_EQ(resolver->getCurrentGameMode(), GameMode::PVP);
    const SnapshotManager& history = resolver->GetSnapshotManager();
    ASSERT_EQ(history.GameSnapshots().size(), 1u);
    const GameSnapshot& first = history.GetLastGameSnapshot();
    ASSERT_EQ(first.boardSnapshots.size(), 1u);
    EXPECT_EQ(first.boardSnapshots[0].board[1][0].ElementType, ElementType::Fire);
    ASSERT_TRUE(first.combatSnapshot.player1Aliens);
    ASSERT_TRUE(first.combatSnapshot.player2Aliens);
    EXPECT_EQ(first.combatSnapshot.player1Aliens->gameAliens.size(), 2u);
    EXPECT_EQ(first.combatSnapshot.player2Aliens->gameAliens.at(1).alienModel.Name, "Glim");
    EXPECT_EQ(first.turnSnapshot, (TurnSnapshot{GroupType::Ally, 1, 2, false}));
    EXPECT_EQ(first.tavinCnt, 0);
    EXPECT_EQ(resolver->GetCombatResolver().ActualPlayerGroup(), GroupType::Ally);
}

TEST_F(GameResolverTest, TheGoldenMatchsFirstTwoMoves) {
    auto resolver = StartGolden(GoldenTables());
    Move1(*resolver);
    Move2(*resolver);
    ExpectGolden(resolver->GetSnapshotManager());
    EXPECT_EQ(resolver->GetCombatResolver().ActualPlayerGroup(), GroupType::Enemy);
}

// Everything of the history but the hints, whose coin comes from the process-wide board
// generator that every match of the process shares.
std::string HistoryWithoutHints(const SnapshotManager& history) {
    std::string text;
    for (const auto& entry : history.GameSnapshots()) {
        GameSnapshot copy = *entry;
        for (board::BoardSnapshot& step : copy.boardSnapshots) step.suggestedMatch.reset();
        text += json::Write(copy) + "\n";
    }
    return text;
}

// Two resolvers of the golden match driven alternately, with a PvE match played in
// between in the same process, both give the golden values and the same history.
TEST_F(GameResolverTest, InterleavedMatchesGiveTheSameGolden) {
    const TablesBuilder tables = GoldenTables();
    auto a = StartGolden(tables);
    GameResolver other(tables.Build());
    PVEMatchData pve = Pve({Entry("Pyra"), Entry("Tide")}, {{Entry("Sprout")}, {Entry("Glim")}});
    pve.ColorBagData = nullptr; // drawn from the shared board generator
    ASSERT_TRUE(other.Init(pve));
    auto b = StartGolden(tables);
    auto otherMove = [&] {
        auto action = Bot(other, BotBehaviour::Behaviour2).getAction();
        ASSERT_TRUE(action);
        if (action->first == BotAction::Movement) {
            other.GetBoardResolver().SwapOrbs(action->second[0], action->second[1], -1);
        } else if (action->first == BotAction::SpecialBomb) {
            other.GetBoardResolver().CheckSpecialDoubleClick(action->second[0], -1);
        } else {
            other.GetCombatResolver().MakeUltimateAttack(GroupType::Ally, action->second[0].x, -1);
        }
    };
    Move1(*a);
    otherMove();
    Move1(*b);
    otherMove();
    Move2(*b);
    otherMove();
    Move2(*a);
    ExpectGolden(a->GetSnapshotManager());
    ExpectGolden(b->GetSnapshotManager());
    EXPECT_EQ(HistoryWithoutHints(a->GetSnapshotManager()), HistoryWithoutHints(b->GetSnapshotManager()));
    auto solo = StartGolden(tables);
    Move1(*solo);
    Move2(*solo);
    EXPECT_EQ(HistoryWithoutHints(solo->GetSnapshotManager()), HistoryWithoutHints(a->GetSnapshotManager()));
}

// An ultimate opens its step with the position before its own draw; the draw moves the
// sequence on. A refused ultimate opens its step all the same, with the turn state.
TEST_F(GameResolverTest, AnUltimateRecordsThePositionBeforeItsDraw) {
    auto resolver = StartGolden(GoldenTables());
    Move1(*resolver); // position 1
    CombatResolver& combat = resolver->GetCombatResolver();
    combat.AllyAliens().AllAliens()[0]->FillUltimate();
    combat.MakeUltimateAttack(GroupType::Ally, 0, -1); // Pyra, no focus: Next(0, 2) at 1 = 121 -> 0
    const SnapshotManager& history = resolver->GetSnapshotManager();
    ASSERT_EQ(history.GameSnapshots().size(), 3u);
    const GameSnapshot& ultimate = history.GetLastGameSnapshot();
    EXPECT_EQ(ultimate.tavinCnt, 1);
    EXPECT_EQ(resolver->GetTavin().Cnt(), 2);
    EXPECT_EQ(ultimate.turnSnapshot, (TurnSnapshot{GroupType::Ally, 1, 1, false}));
    EXPECT_TRUE(ultimate.boardSnapshots.empty());
    const auto& hits = ultimate.combatSnapshot.alienUltimateAttackers.at(0).AlienUltimateAttack.AlienDefenderDamage;
    EXPECT_EQ(hits.at(0).Item1.alienModel.Name, "Sprout");
    EXPECT_EQ(hits.at(0).Item2.Damage, 38); // ceiling(0.75 x 50)

    combat.MakeUltimateAttack(GroupType::Enemy, 1, -1); // not the Enemy's turn
    EXPECT_EQ(history.GameSnapshots().size(), 4u);
    EXPECT_EQ(history.GetLastGameSnapshot().tavinCnt, 2);
    EXPECT_TRUE(history.GetLastGameSnapshot().combatSnapshot.alienUltimateAttackers.empty());
    // The turn does not change for an ultimate.
    EXPECT_EQ(resolver->GetTurnResolver().TurnSnapshot(), (TurnSnapshot{GroupType::Ally, 1, 1, false}));
}

TEST_F(GameResolverTest, InvalidSwapsCostASwapInPvpOnly) {
    auto pvp = StartGolden(GoldenTables());
    EXPECT_EQ(pvp->GetBoardResolver().SwapOrbs({0, 4}, {1, 4}, -1).status, board::BoardStatus::InvalidSwap);
    EXPECT_EQ(pvp->GetSnapshotManager().GetLastTurnSnapshot(), (TurnSnapshot{GroupType::Ally, 1, 1, false}));
    pvp->GetBoardResolver().SwapOrbs({0, 4}, {1, 4}, -1);
    EXPECT_EQ(pvp->GetSnapshotManager().GetLastTurnSnapshot(), (TurnSnapshot{GroupType::Enemy, 2, 2, true}));
    EXPECT_EQ(pvp->GetSnapshotManager().GameSnapshots().size(), 1u); // no step of its own

    const TablesBuilder tables = GoldenTables();
    GameResolver pve(tables.Build());
    PVEMatchData match = Pve({Entry("Pyra")}, {{Entry("Sprout")}});
    match.boardToLoad = GoldenMatch().boardToLoad;
    ASSERT_TRUE(pve.Init(match));
    EXPECT_EQ(pve.getCurrentGameMode(), GameMode::PVE);
    pve.GetBoardResolver().SwapOrbs({0, 4}, {1, 4}, -1);
    EXPECT_EQ(pve.GetSnapshotManager().GetLastTurnSnapshot(), (TurnSnapshot{GroupType::Ally, 1, 2, false}));
    EXPECT_EQ(pve.GetTurnResolver().TurnSnapshot(), (TurnSnapshot{GroupType::Ally, 1, 2, false}));
}

TEST_F(GameResolverTest, AContinueAfterALostPveBattleGoesOnInTheSameRound) {
    const TablesBuilder tables = GoldenTables();
    GameResolver resolver(tables.Build());
    PVEMatchData match = Pve({Entry("Pyra")}, {{Entry("Sprout")}, {Entry("Glim")}});
    ASSERT_TRUE(resolver.Init(match));
    CombatResolver& combat = resolver.GetCombatResolver();
    combat.AllyAliens().AllAliens()[0]->ReceiveDamage(500);
    combat.CheckAliensDead();
    ASSERT_TRUE(resolver.GameFinished());
    resolver.ContinueGame();
    EXPECT_FALSE(resolver.GameFinished());
    EXPECT_EQ(resolver.GetSnapshotManager().GameSnapshots().size(), 2u);
    EXPECT_EQ(Creature(resolver.GetSnapshotManager().GetLastGameSnapshot(), GroupType::Ally, 0).alienModel.CurrentEnergy,
              200);
    EXPECT_EQ(static_cast<PVECombatResolver&>(combat).ActualRound(), 1);
}

// Every board failure ends the match undecided, with a line in the log: at the start (a
// bag that cannot fill the board, a loaded board without any layout) the match is refused;
// in a move (no reshuffle can be drawn, a cascade that never comes to rest) the move is
// undone and the history still ends with the last complete step.
TEST_F(GameResolverTest, EveryBoardFailureAbortsTheMatch) {
    using board::BoardStatus;
    using Move = std::function<board::BoardResult(GameResolver&)>;
    struct FailureCase {
        const char* name;
        PVPMatchData match;
        float crossReach;
        Move move; // none: the failure comes at the start
        BoardStatus status;
    };
    PVPMatchData oneColour = GoldenMatch();
    oneColour.boardToLoad.reset();
    oneColour.ColorBagData = Bag("F");
    PVPMatchData allFire = GoldenMatch();
    allFire.boardToLoad = ParseBoard({"F F F F F F F", "F F F F F F F", "F F F F F F F", "F F F F F F F", "F F F F F F F"});
    allFire.ColorBagData = Bag("WP");
    // Clearing row 0 with the row special refills the stripes: no move left, and no
    // reshuffle can be drawn from outside the sequence.
    PVPMatchData rowSpecial = GoldenMatch();
    rowSpecial.boardToLoad = ParseBoard({"L S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L",
                                         "F W P L- S F W"});
    rowSpecial.ColorBagData = Bag("FWPLSFW");
    PVPMatchData endless = GoldenMatch();
    endless.boardToLoad.reset();
    endless.ColorBagData = Bag("FWWWPPP");
    endless.Seed = 1;
    FailureCase cases[] = {
        {"GenerationFailed", oneColour, 1.0f, nullptr, BoardStatus::GenerationFailed},
        {"ReshuffleFailedAtTheStart", allFire, 1.0f, nullptr, BoardStatus::ReshuffleFailed},
        {"ReshuffleFailedInAMove", rowSpecial, 1.0f,
         [](GameResolver& r) {
             r.GetTavin().SetCnt(250);
             return r.GetBoardResolver().CheckSpecialDoubleClick({3, 0}, -1);
         },
         BoardStatus::ReshuffleFailed},
        {"CascadeFailed", endless, 2.0f, [](GameResolver& r) { return r.GetBoardResolver().SwapOrbs({1, 0}, {1, 1}, -1); },
         BoardStatus::CascadeFailed},
    };
    for (FailureCase& c : cases) {
        TablesBuilder tables = GoldenTables();
        tables.Gameplay("k_CrossBombCellsExplosion", c.crossReach);
        GameResolver resolver(tables.Build());
        logging::ScopedLogCapture log;
        const GameResolverResult started = resolver.Init(c.match);
        if (c.move) {
            ASSERT_TRUE(started) << c.name << ": " << started.message;
            ASSERT_FALSE(resolver.Aborted()) << c.name;
            const auto lastBefore = resolver.GetSnapshotManager().GetLastGameSnapshotShared();
            const std::size_t stepsBefore = lastBefore->boardSnapshots.size();
            EXPECT_EQ(c.move(resolver).status, c.status) << c.name;
            EXPECT_EQ(resolver.GetSnapshotManager().GameSnapshots().size(), 1u) << c.name;
            EXPECT_EQ(resolver.GetSnapshotManager().GetLastGameSnapshotShared(), lastBefore) << c.name;
            EXPECT_EQ(lastBefore->boardSnapshots.size(), stepsBefore) << c.name;
        } else {
            EXPECT_FALSE(started) << c.name;
        }
        EXPECT_TRUE(resolver.Aborted()) << c.name;
        EXPECT_FALSE(resolver.AbortReason().empty()) << c.name;
        EXPECT_FALSE(resolver.GameFinished()) << c.name;
        const auto entries = log.Entries();
        const bool logged = std::any_of(entries.begin(), entries.end(), [](const logging::LogEntry& entry) {
            return entry.level == logging::LogLevel::Error && entry.text.find("GameResolver: the match is aborted") == 0;
        });
        EXPECT_TRUE(logged) << c.name;
    }
}

// Once a board failure has aborted the match, whatever the caller still sends is refused
// with a log line and the match stays exactly where the abort left it.
TEST_F(GameResolverTest, AnAbortedMatchRefusesEveryFurtherOperation) {
    struct Operation {
        const char* name;
        std::function<void(GameResolver&)> run;
    };
    const Operation operations[] = {
        {"swap", [](GameResolver& r) { r.GetBoardResolver().SwapOrbs({1, 0}, {1, 1}, -1); }},
        {"double tap", [](GameResolver& r) { r.GetBoardResolver().CheckSpecialDoubleClick({0, 0}, -1); }},
        {"ultimate", [](GameResolver& r) { r.GetCombatResolver().MakeUltimateAttack(GroupType::Ally, 0, -1); }},
        {"time-out", [](GameResolver& r) { r.TimeOut(); }},
        {"continue", [](GameResolver& r) { r.ContinueGame(); }},
    };
    for (const Operation& operation : operations) {
        PVPMatchData endless = GoldenMatch();
        endless.boardToLoad.reset();
        endless.ColorBagData = Bag("FWWWPPP");
        endless.Seed = 1;
        TablesBuilder tables = GoldenTables();
        tables.Gameplay("k_CrossBombCellsExplosion", 2.0f);
        GameResolver resolver(tables.Build());
        ASSERT_TRUE(resolver.Init(endless));
        logging::ScopedLogCapture log;
        ASSERT_EQ(resolver.GetBoardResolver().SwapOrbs({1, 0}, {1, 1}, -1).status, board::BoardStatus::CascadeFailed);
        ASSERT_TRUE(resolver.Aborted());
        std::string before;
        for (const auto& step : resolver.GetSnapshotManager().GameSnapshots()) before += json::Write(*step);
        const auto boardBefore = resolver.GetBoardResolver().Board();
        const TurnSnapshot turnBefore = resolver.GetTurnResolver().TurnSnapshot();

        operation.run(resolver);

        std::string after;
        for (const auto& step : resolver.GetSnapshotManager().GameSnapshots()) after += json::Write(*step);
        EXPECT_EQ(after, before) << operation.name;
        EXPECT_EQ(resolver.GetBoardResolver().Board(), boardBefore) << operation.name;
        EXPECT_EQ(resolver.GetTurnResolver().TurnSnapshot(), turnBefore) << operation.name;
        const auto entries = log.Entries();
        const std::string refused = std::string(operation.name) + " refused, the match is aborted";
        const bool logged = std::any_of(entries.begin(), entries.end(), [&](const logging::LogEntry& entry) {
            return entry.text.find(refused) != std::string::npos;
        });
        EXPECT_TRUE(logged) << operation.name;
    }
}

// The tables' cross reach reaches the board: two cells each way instead of one.
TEST_F(GameResolverTest, TheCrossReachComesFromTheTables) {
    for (const auto& [reach, cells] : {std::pair{1.0f, 4u}, std::pair{2.0f, 8u}}) {
        TablesBuilder tables = GoldenTables();
        tables.Gameplay("k_CrossBombCellsExplosion", reach);
        GameResolver resolver(tables.Build());
        PVEMatchData match = Pve({Entry("Pyra")}, {{Entry("Sprout")}});
        match.boardToLoad = ParseBoard(board::test::k_stripes);
        (*match.boardToLoad)[3][2].orbType = board::OrbType::SpecialCross;
        ASSERT_TRUE(resolver.Init(match));
        ASSERT_TRUE(resolver.GetBoardResolver().CheckSpecialDoubleClick({3, 2}, -1).Ok());
        const auto& step = resolver.GetSnapshotManager().GetAllBoardSnapshots().at(0);
        const auto* hit = step.specialExplosionInfo.FindValue({3, 2});
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->size(), cells) << reach;
    }
}

TEST_F(GameResolverTest, DataThatCannotStartABattleIsRefused) {
    struct RefusedCase {
        const char* name;
        TablesBuilder tables;
        PVPMatchData match;
        const char* message;
    };
    PVPMatchData unknown = GoldenMatch();
    unknown.Player2->AliensData.push_back(Entry("Nobody"));
    PVPMatchData noPlayer = GoldenMatch();
    noPlayer.Player2 = nullptr;
    PVPMatchData badBag = GoldenMatch();
    badBag.ColorBagData = std::make_shared<std::vector<ElementType>>(std::vector{static_cast<ElementType>(9)});
    RefusedCase cases[] = {
        {"UnknownSpecies", GoldenTables(), unknown, "no species is named \"Nobody\""},
        {"NoRival", GoldenTables(), noPlayer, "needs both players"},
        {"BadBag", GoldenTables(), badBag, "colour bag"},
    };
    for (RefusedCase& c : cases) {
        GameResolver resolver(c.tables.Build());
        const GameResolverResult result = resolver.Init(c.match);
        EXPECT_FALSE(result) << c.name;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << c.name << ": " << result.message;
        EXPECT_FALSE(resolver.Initialized()) << c.name;
    }
    auto tables = std::make_shared<data::GameTables>();
    tables->Gameplay.SetFloat("k_CollectElementMuliplier", 1.0f);
    tables->Gameplay.SetFloat("k_CrossBombCellsExplosion", 1.0f);
    GameResolver missing(tables);
    const GameResolverResult result = missing.Init(GoldenMatch());
    EXPECT_NE(result.message.find("k_PVPdamageMultiplier"), std::string::npos) << result.message;
}

// Mended: a snapshot whose sequence position lies outside the sequence is refused, and
// nothing of the match changes; a valid one replaces turn, board, squads and position.
TEST_F(GameResolverTest, LoadingASnapshotChecksItFirst) {
    auto resolver = StartGolden(GoldenTables());
    Move1(*resolver);
    const std::string before = HistoryWithoutHints(resolver->GetSnapshotManager());
    auto server = std::make_shared<GameSnapshot>(resolver->GetSnapshotManager().GetLastGameSnapshot());
    server->turnSnapshot = TurnSnapshot{GroupType::Enemy, 2, 2, true};
    server->combatSnapshot.player2Aliens->gameAliens[0].alienModel.CurrentEnergy = 7;
    server->boardSnapshots.back().board[6][4] = board::BoardInfo(board::OrbType::SpecialCross, ElementType::Water);

    for (const std::int32_t position : {200, -1, 1000}) {
        auto bad = std::make_shared<GameSnapshot>(*server);
        bad->tavinCnt = position;
        const GameResolverResult result = resolver->LoadSnapshot(bad);
        EXPECT_FALSE(result) << position;
        EXPECT_NE(result.message.find("sequence position"), std::string::npos) << result.message;
    }
    auto badSide = std::make_shared<GameSnapshot>(*server);
    badSide->turnSnapshot.currentPlayer = static_cast<GroupType>(4);
    EXPECT_FALSE(resolver->LoadSnapshot(badSide));
    auto badPosition = std::make_shared<GameSnapshot>(*server);
    badPosition->combatSnapshot.player1Aliens->gameAliens[1].squadPosition = 5;
    EXPECT_FALSE(resolver->LoadSnapshot(badPosition));
    auto badBoard = std::make_shared<GameSnapshot>(*server);
    badBoard->boardSnapshots.back().board[0][0].ElementType = static_cast<ElementType>(12);
    EXPECT_FALSE(resolver->LoadSnapshot(badBoard));
    EXPECT_EQ(HistoryWithoutHints(resolver->GetSnapshotManager()), before);
    EXPECT_EQ(resolver->GetTavin().Cnt(), 1);

    server->tavinCnt = 150;
    ASSERT_TRUE(resolver->LoadSnapshot(server));
    EXPECT_EQ(resolver->GetTavin().Cnt(), 150);
    EXPECT_EQ(resolver->GetTurnResolver().TurnSnapshot(), server->turnSnapshot);
    EXPECT_EQ(resolver->GetCombatResolver().EnemyAliens().AllAliens()[0]->GetGameAlienModel().CurrentEnergy, 7);
    EXPECT_EQ(resolver->GetCombatResolver().ActualPlayerGroup(), GroupType::Enemy);
    EXPECT_EQ(resolver->GetBoardResolver().Board()[6][4].OrbType(), board::OrbType::SpecialCross);
    EXPECT_EQ(resolver->GetSnapshotManager().GameSnapshots().back(), server);
}

namespace seeded {

// A long PvP battle between two bots on the fixture tables, from a seed: the whole
// history, every board step, bag, hint, creature and sequence position included, written
// as JSON and hashed. Any drift in the board, combat or turn rules changes the hash.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = 14695981039346656037ull) {
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::shared_ptr<const data::GameTables> FixtureTables() {
    std::ifstream in(std::string(KARVO_FIXTURES_DIR) + "/battle/tables.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!data::PropsData::Instance().LoadProps(text.str())) return nullptr;
    return data::PropsData::Instance().Tables();
}

PVPMatchData BotMatch(std::int32_t seed) {
    PVPMatchData match = Pvp({Entry("Cindrel", 3), Entry("Brooklet", 2), Entry("Thornet", 5)},
                             {Entry("Glimmer", 4), Entry("Umbrix", 3), Entry("Cindrel", 1)}, "A");
    match.ColorBagData = std::make_shared<std::vector<ElementType>>();
    board::SubtractiveRandom bag(seed);
    for (int i = 0; i < 60; ++i) match.ColorBagData->push_back(static_cast<ElementType>(bag.Next(0, 5)));
    match.Seed = seed;
    return match;
}

struct BotBattle {
    int moves = 0;
    bool finished = false;
    std::size_t steps = 0;
    std::uint64_t hash = 0;
};

// Plays both sides with seeded bots until the match ends (at most 1000 moves); `atRest`
// runs before every move. Answers the moves played.
int PlayBots(GameResolver& resolver, std::int32_t seed, const std::function<void()>& atRest = {}) {
    CombatResolver& combat = resolver.GetCombatResolver();
    Bot ally(resolver.GetBoardResolver(), combat.AllyAliens(), combat.EnemyAliens(), BotBehaviour::Behaviour1);
    Bot enemy(resolver.GetBoardResolver(), combat.EnemyAliens(), combat.AllyAliens(), BotBehaviour::Behaviour1);
    ally.Reseed(seed);
    enemy.Reseed(seed + 1);
    int moves = 0;
    for (; !resolver.GameFinished() && !resolver.Aborted() && moves < 1000; ++moves) {
        if (atRest) atRest();
        const GroupType side = resolver.GetTurnResolver().CurrentGroupType();
        const auto action = (side == GroupType::Ally ? ally : enemy).getAction();
        if (!action) break;
        const auto& cells = action->second;
        if (action->first == BotAction::UltimateAttack) {
            combat.MakeUltimateAttack(side, cells[0].x, -1);
        } else if (action->first == BotAction::SpecialBomb) {
            resolver.GetBoardResolver().CheckSpecialDoubleClick(cells[0], -1);
        } else {
            resolver.GetBoardResolver().SwapOrbs(cells[0], cells[1], -1);
        }
    }
    return moves;
}

BotBattle PlayBotBattle(std::int32_t seed) {
    BotBattle played;
    GameResolver resolver(FixtureTables());
    const GameResolverResult started = resolver.Init(BotMatch(seed));
    EXPECT_TRUE(started) << started.message;
    if (!started) return played;
    played.moves = PlayBots(resolver, seed);
    played.finished = resolver.GameFinished();
    std::uint64_t hash = Fnv1a({});
    for (const auto& step : resolver.GetSnapshotManager().GameSnapshots()) {
        hash = Fnv1a(json::Write(*step), hash);
        played.steps += step->boardSnapshots.size();
    }
    played.hash = Fnv1a(json::Write(resolver.GetBoardResolver().orbesDestroyed), hash);
    return played;
}

// The same battle as text: every step's JSON, hints included; the board's hint is asked
// at every rest, as a client does, so every draw of the match's generator shows.
std::string PlayBotBattleWithHints(std::int32_t seed, const std::shared_ptr<const data::GameTables>& tables) {
    GameResolver resolver(tables);
    if (!resolver.Init(BotMatch(seed))) return "refused";
    std::string text;
    PlayBots(resolver, seed, [&] {
        if (const auto hint = resolver.GetBoardResolver().GetSuggestedMatch()) text += json::Write(*hint);
    });
    for (const auto& step : resolver.GetSnapshotManager().GameSnapshots()) text += json::Write(*step);
    return text;
}

} // namespace seeded

// A PvP match draws its bag, reshuffles, hints and first player from generators of its
// own: two played at once on two threads give histories byte-identical to each played
// alone, and neither moves the process-wide generators that PvE continues.
TEST_F(GameResolverTest, PvpMatchesOnTwoThreadsPlayAsEachAlone) {
    logging::ScopedLogCapture log;
    const std::shared_ptr<const data::GameTables> tables = seeded::FixtureTables();
    ASSERT_TRUE(tables);
    const std::string aloneA = seeded::PlayBotBattleWithHints(2, tables);
    const std::string aloneB = seeded::PlayBotBattleWithHints(7, tables);
    ASSERT_NE(aloneA, aloneB);

    board::BoardRandom::Reseed(41);
    BattleRandom::ReseedFirstPlayer(43);
    std::string togetherA;
    std::string togetherB;
    {
        std::thread a([&] { togetherA = seeded::PlayBotBattleWithHints(2, tables); });
        std::thread b([&] { togetherB = seeded::PlayBotBattleWithHints(7, tables); });
        a.join();
        b.join();
    }
    EXPECT_EQ(togetherA, aloneA);
    EXPECT_EQ(togetherB, aloneB);
    EXPECT_EQ(board::BoardRandom::Instance().Next(0, 1000), board::SubtractiveRandom(41).Next(0, 1000));
    EXPECT_EQ(BattleRandom::FirstPlayer().Next(0, 1000), board::SubtractiveRandom(43).Next(0, 1000));
}

// A PvP client's auto-play bot picks moves the server's copy of the match never picks:
// its draws come from no generator the match shares, so the history is byte-identical
// with and without them, and a later reshuffle cannot part the two boards.
TEST_F(GameResolverTest, AClientsOwnBotDrawsNothingFromTheMatchsGenerators) {
    logging::ScopedLogCapture log;
    const std::shared_ptr<const data::GameTables> tables = seeded::FixtureTables();
    ASSERT_TRUE(tables);
    const auto play = [&](int clientDraws) {
        GameResolver resolver(tables);
        if (!resolver.Init(seeded::BotMatch(2))) return std::string("refused");
        Bot client(resolver, BotBehaviour::Behaviour1);
        seeded::PlayBots(resolver, 2, [&] {
            for (int i = 0; i < clientDraws; ++i) (void)client.getAction();
        });
        std::string text;
        for (const auto& step : resolver.GetSnapshotManager().GameSnapshots()) text += json::Write(*step);
        return text;
    };
    const std::string alone = play(0);
    EXPECT_NE(alone, "refused");
    EXPECT_EQ(play(3), alone);
}

// Pinned from the rules as they stand (seed 2 plays the longest of the first 60 seeds):
// a change of any result of any step fails here.
TEST_F(GameResolverTest, ALongSeededBotBattleKeepsItsGoldenHash) {
    logging::ScopedLogCapture log;
    const seeded::BotBattle played = seeded::PlayBotBattle(2);
    EXPECT_TRUE(played.finished);
    EXPECT_EQ(played.moves, 40);
    EXPECT_EQ(played.steps, 40u);
    EXPECT_EQ(played.hash, 3055535735368101300ull);
}


// The developer panel's road at the rules level: entry 3 of 10 loaded, the entries after
// it dropped as closing the panel does, and the next move records entry 4 exactly as the
// same move played straight after entry 3 did.
TEST_F(GameResolverTest, AMoveAfterLoadingAnEarlierEntryContinuesFromIt) {
    test::PveHistory straight;
    straight.PlayUntil(4);
    const auto move = straight.NextMove();
    ASSERT_TRUE(move);
    straight.Play(*move);

    test::PveHistory rewound;
    rewound.PlayUntil(10);
    SnapshotManager& entries = rewound.resolver->GetSnapshotManager();
    ASSERT_EQ(entries.GameSnapshots().size(), 10u);
    const std::shared_ptr<GameSnapshot> third = entries.ChangeSelectedGameSnapshot(-6);
    ASSERT_EQ(entries.CurrentSnapshotIndex(), 3);
    entries.ChangeLoadedGameSnapshot();
    ASSERT_TRUE(rewound.resolver->LoadSnapshot(third));
    entries.RemoveNextSnapshots();
    ASSERT_EQ(entries.GameSnapshots().size(), 4u);
    EXPECT_EQ(entries.GameSnapshots()[3], third);

    rewound.Play(*move);
    ASSERT_EQ(entries.GameSnapshots().size(), 5u);
    EXPECT_EQ(rewound.EntryJson(4), straight.EntryJson(4));
}

// Mended: an entry without board steps (here a revival) brings the board it was played
// on, the last one of the entry before it, not the board of the latest move.
TEST_F(GameResolverTest, LoadingAnEntryWithoutBoardStepsBringsTheBoardItWasPlayedOn) {
    test::PveHistory played;
    played.PlayUntil(4);
    const std::string boardBefore = board::test::Picture(played.resolver->GetBoardResolver().Board());
    played.resolver->ContinueGame();
    SnapshotManager& entries = played.resolver->GetSnapshotManager();
    ASSERT_EQ(entries.GameSnapshots().size(), 5u);
    const std::shared_ptr<GameSnapshot> revival = entries.GameSnapshots()[4];
    ASSERT_TRUE(revival->boardSnapshots.empty());
    played.PlayUntil(8);
    ASSERT_NE(board::test::Picture(played.resolver->GetBoardResolver().Board()), boardBefore);

    ASSERT_TRUE(played.resolver->LoadSnapshot(revival));
    EXPECT_EQ(board::test::Picture(played.resolver->GetBoardResolver().Board()), boardBefore);
    EXPECT_EQ(entries.GameSnapshots().back(), revival);
}

} // namespace
} // namespace battle
