// A whole PvP battle played by two bots, from the match description to its result, and
// the bot's decision on a busy board. The battle is played from a fixed set of seeds on
// the battle fixture tables, so every repetition does the same work.

#include "battle/rules/BattleRandom.h"
#include "battle/rules/Bot.h"
#include "battle/rules/GameResolver.h"
#include "board/rules/BoardRandom.h"
#include "data/PropsData.h"
#include "logging/Logger.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The tables are parsed on the first call only, inside the initialiser of a function-local static;
// later calls hand out the same shared pointer. If the load throws, the static stays unset and the
// next call tries again.
std::shared_ptr<const data::GameTables> FixtureTables() {
    static const std::shared_ptr<const data::GameTables> tables = [] {
        std::ifstream in(std::string(KARVO_FIXTURES_DIR) + "/battle/tables.json", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!data::PropsData::Instance().LoadProps(text.str())) throw std::runtime_error("fixture tables refused");
        return data::PropsData::Instance().Tables();
    }();
    return tables;
}

data::AlienData Entry(const char* name, int level) {
    data::AlienData entry;
    entry.Name = name;
    entry.Level = level;
    return entry;
}

// The bag and the match seed both come from `seed`, so equal seeds describe equal matches.
battle::PVPMatchData Match(std::int32_t seed) {
    battle::PVPMatchData match;
    match.Player1 = std::make_shared<battle::Player>();
    match.Player1->ID = "ana";
    match.Player1->AliensData = {Entry("Cindrel", 3), Entry("Brooklet", 2), Entry("Thornet", 5)};
    match.Player2 = std::make_shared<battle::Player>();
    match.Player2->ID = "bo";
    match.Player2->GroupType = battle::GroupType::Enemy;
    match.Player2->AliensData = {Entry("Glimmer", 4), Entry("Umbrix", 3), Entry("Cindrel", 1)};
    match.ColorBagData = std::make_shared<std::vector<board::ElementType>>();
    board::SubtractiveRandom bag(seed);
    for (int i = 0; i < 60; ++i) match.ColorBagData->push_back(static_cast<board::ElementType>(bag.Next(0, 5)));
    match.Seed = seed;
    return match;
}

// Plays one battle to its end; answers the moves it took.
int PlayBattle(std::int32_t seed) {
    // The bots play through this one resolver, each given its own side's aliens first and the
    // opponent's second, hence the swapped arguments for the enemy.
    battle::GameResolver resolver(FixtureTables());
    if (!resolver.Init(Match(seed))) throw std::runtime_error("the battle cannot start");
    battle::CombatResolver& combat = resolver.GetCombatResolver();
    battle::Bot ally(resolver.GetBoardResolver(), combat.AllyAliens(), combat.EnemyAliens(), battle::BotBehaviour::Behaviour1);
    battle::Bot enemy(resolver.GetBoardResolver(), combat.EnemyAliens(), combat.AllyAliens(), battle::BotBehaviour::Behaviour1);
    ally.Reseed(seed);
    // The enemy's seed is offset by one so the two bots do not share a seed: battle 1 uses 1 and
    // 2. Both still follow from `seed`, which keeps the battle repeatable.
    enemy.Reseed(seed + 1);
    int moves = 0;
    // The cap of 1000 moves bounds a battle that does not finish. A break skips the increment, so
    // an action that was missing or refused is not counted.
    for (; !resolver.GameFinished() && moves < 1000; ++moves) {
        const battle::GroupType side = resolver.GetTurnResolver().CurrentGroupType();
        const auto action = (side == battle::GroupType::Ally ? ally : enemy).getAction();
        if (!action) break;
        const auto& cells = action->second;
        if (action->first == battle::BotAction::UltimateAttack) {
            combat.MakeUltimateAttack(side, cells[0].x, -1);
        } else if (action->first == battle::BotAction::SpecialBomb) {
            // A refused action ends the battle instead of asking the same bot again.
            if (resolver.GetBoardResolver().CheckSpecialDoubleClick(cells[0], -1).Failed()) break;
        } else if (resolver.GetBoardResolver().SwapOrbs(cells[0], cells[1], -1).Failed()) {
            break;
        }
    }
    return moves;
}

constexpr std::int32_t k_seeds = 8;

void BM_BotVsBotPvpBattle(benchmark::State& state) {
    logging::Logger::Instance().SetMinimumLevel(logging::LogLevel::Error);
    // Loads the tables before the timed loop, so that the first battle does not include the
    // parsing.
    FixtureTables();
    std::int32_t seed = 0;
    long long moves = 0;
    for (auto _ : state) {
        moves += PlayBattle(1 + seed);
        // The seeds played run from 1 to 8 and wrap: after 7 comes (7 + 1) % 8 = 0, which is seed
        // 1 again.
        seed = (seed + 1) % k_seeds;
    }
    state.SetItemsProcessed(state.iterations()); // battles
    state.counters["moves_per_battle"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kAvgIterations);
}

// 64 iterations over 8 seeds play each seed exactly 8 times per repetition, so the average moves
// per battle covers the same mix each time. Keep the count a multiple of k_seeds.
BENCHMARK(BM_BotVsBotPvpBattle)->Iterations(64)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Two colours in pairs along every row and alternating down every column: no line, and
// nearly every cell belongs to a candidate swap.
void BM_BotDecisionBusyBoard(benchmark::State& state) {
    logging::Logger::Instance().SetMinimumLevel(logging::LogLevel::Error);
    battle::SnapshotManager history;
    history.AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
    board::BoardResolver boardResolver(history);
    board::BoardSnapshot busy;
    // The second row is the first with its colours exchanged. Swapping (2, 0) with (2, 1), for
    // example, turns the rows into FFFFFWW and WWWWWFF, a run of five in each.
    const char* rows[] = {"FFWFFWW", "WWFWWFF"};
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 5; ++y) {
            const bool fire = rows[y % 2][x] == 'F';
            busy.board[x][y] = board::BoardInfo(board::OrbType::BoardOrb, fire ? board::ElementType::Fire : board::ElementType::Water);
        }
    }
    busy.m_orbsBag = {board::ElementType::Fire};
    if (!boardResolver.LoadSnapshot(busy).Ok()) throw std::runtime_error("busy board refused");
    battle::Tavin tavin;
    battle::GameAlienGroupResolver own;
    battle::GameAlienGroupResolver enemies;
    std::vector<battle::AlienSnapshot> squad(3);
    for (std::size_t i = 0; i < squad.size(); ++i) {
        squad[i].squadPosition = static_cast<std::int32_t>(i);
        squad[i].alienModel.Alive = true;
        // Current energy equals the total, so each alien starts full, at 300, 250 and 200.
        squad[i].alienModel.TotalEnergy = squad[i].alienModel.CurrentEnergy = 300 - 50 * static_cast<int>(i);
        squad[i].alienModel.AlienType = i == 0 ? board::ElementType::Fire : board::ElementType::Water;
    }
    // Both sides get the same squad, in the two colours that are on the board.
    own.LoadAliens(battle::GroupType::Ally, squad, nullptr, tavin);
    enemies.LoadAliens(battle::GroupType::Enemy, squad, nullptr, tavin);
    battle::Bot bot(boardResolver, own, enemies, battle::BotBehaviour::Behaviour2);
    const std::size_t candidates = bot.GetPossibleSwapPositions().size();
    // The chosen action is never applied, so each iteration decides on the same board.
    // DoNotOptimize keeps the otherwise unused result from being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(bot.getAction());
    state.counters["candidates"] = static_cast<double>(candidates);
}

BENCHMARK(BM_BotDecisionBusyBoard)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
