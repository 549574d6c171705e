/*
 * Builds battle input in code, so that tests need no data files. TablesBuilder gathers species and
 * multipliers, Entry, Pvp and Pve describe squads and matches that refer to those species by name,
 * and CombatFixture joins the two by initialising a resolver with the match and with tables made
 * for its mode. Tests that draw random values derive from BattleTest, which resets the shared
 * sources around each one.
 */
#pragma once

#include "battle/rules/BattleRandom.h"
#include "battle/rules/BattleTables.h"
#include "battle/rules/CombatResolver.h"
#include "battle/rules/GameAlienGroupResolver.h"
#include "battle/rules/MatchData.h"
#include "battle/rules/SnapshotManager.h"
#include "battle/rules/Tavin.h"
#include "board/BoardTestSupport.h"
#include "board/rules/BoardRandom.h"
#include "data/GameTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace battle::test {

using board::ElementType;
using board::Vector2Integer;

// The stats of a species at every level it is given.
struct Stats {
    int attack = 10;
    int energy = 100;
    int mana = 10;
    int ultimatePower = 40;
    int enemyMana = 10;
};

inline data::StatsInfo StatsInfoOf(const Stats& stats) {
    data::StatsInfo info;
    info.Attack = stats.attack;
    info.Energy = stats.energy;
    info.Mana = stats.mana;
    info.UltimatePower = stats.ultimatePower;
    info.EnemyMana = stats.enemyMana;
    return info;
}

// Game tables built in code: only what a battle reads. Every Gameplay value a battle needs
// starts at 1.
class TablesBuilder {
public:
    // Multipliers of 1 leave products unscaled, so expected results can be worked out from the
    // stats alone. The bonus table starts as an empty map because BonusRow reads the current one
    // before adding to it.
    TablesBuilder() : m_tables(std::make_shared<data::GameTables>()) {
        for (const char* name : {"k_CollectElementMuliplier", "k_CrossBombCellsExplosion", "k_PVPdamageMultiplier",
                                 "k_PVPhealMultiplier"}) {
            m_tables->Gameplay.SetFloat(name, 1.0f);
        }
        m_tables->DadudErivi.Set(json::OrderedMap<std::string, data::DadudEriviStats>{});
    }

    // A species with one stage (levels 0 to 30 share the stats), or later stages from the
    // levels given.
    TablesBuilder& Specie(const std::string& name, ElementType element, UltimateType ultimate, Stats stats = {},
                          std::vector<std::pair<std::string, int>> laterStages = {}) {
        json::OrderedMap<int, data::StatsInfo> table;
        // Both ends are included, which makes 31 equal rows, and the default level 0 of Entry has
        // one of its own.
        for (int level = 0; level <= 30; ++level) table[level] = StatsInfoOf(stats);
        return Specie(name, element, ultimate, table, std::move(laterStages));
    }

    TablesBuilder& Specie(const std::string& name, ElementType element, UltimateType ultimate,
                          const json::OrderedMap<int, data::StatsInfo>& table,
                          std::vector<std::pair<std::string, int>> laterStages = {}) {
        data::Specie specie;
        specie.SpecieName = name;
        // The species itself goes in front as the first stage, evolving at level 1. A later stage
        // {"B", 10} therefore comes second, and all stages share the same element, ultimate and
        // stats table.
        laterStages.insert(laterStages.begin(), {name, 1});
        for (const auto& [stageName, levelEvolve] : laterStages) {
            data::AlienConfig stage;
            stage.Name = stageName;
            stage.LevelEvolve = levelEvolve;
            stage.UltimateType = ultimate;
            stage.AlienType = element;
            stage.Stars = "2";
            stage.Stats = table;
            specie.Evolutions.push_back(std::move(stage));
        }
        m_tables->Species.push_back(std::move(specie));
        return *this;
    }

    // Replaces a value set by the constructor or adds another one.
    TablesBuilder& Gameplay(const char* name, float value) {
        m_tables->Gameplay.SetFloat(name, value);
        return *this;
    }
    // The defender is the outer key, here and in Mana. Swapping the two arguments sets the
    // opposite pairing.
    TablesBuilder& Damage(ElementType defender, ElementType attacker, float value) {
        m_tables->DamageByType[defender][attacker] = value;
        return *this;
    }
    TablesBuilder& Mana(ElementType defender, ElementType attacker, float value) {
        m_tables->DamageManaByType[defender][attacker] = value;
        return *this;
    }
    TablesBuilder& BonusRow(int coins, float energy, float attack) {
        // The table is replaced as a whole: copy it, change one row, set it again. Rows are keyed
        // by the number as text, so 3 becomes "3", and repeating a number overwrites its row.
        auto rows = *m_tables->DadudErivi;
        rows[std::to_string(coins)] = data::DadudEriviStats{attack, energy};
        m_tables->DadudErivi.Set(std::move(rows));
        return *this;
    }

    // Hands out the builder's own tables, not a copy, so later calls on the builder show through a
    // pointer obtained earlier.
    std::shared_ptr<const data::GameTables> Build() const { return m_tables; }
    std::shared_ptr<const BattleTables> Battle(GameMode mode = GameMode::PVP) const {
        return std::make_shared<const BattleTables>(m_tables, mode);
    }

private:
    std::shared_ptr<data::GameTables> m_tables;
};

// A squad entry of a species.
inline data::AlienData Entry(const std::string& name, int level = 0) {
    data::AlienData entry;
    entry.Name = name;
    entry.Level = level;
    return entry;
}

inline std::shared_ptr<Player> PlayerOf(const std::string& id, std::vector<data::AlienData> squad,
                                        GroupType side = GroupType::Ally) {
    auto player = std::make_shared<Player>();
    player->ID = id;
    player->AliensData = std::move(squad);
    player->GroupType = side;
    return player;
}

// The sides have the fixed IDs "A" and "B", and firstPlayer takes one of them. The bag and the
// seed are constant, so every match starts from the same input.
inline PVPMatchData Pvp(std::vector<data::AlienData> ally, std::vector<data::AlienData> enemy,
                        std::string firstPlayer = "A") {
    PVPMatchData match;
    match.Player1 = PlayerOf("A", std::move(ally));
    match.Player2 = PlayerOf("B", std::move(enemy), GroupType::Enemy);
    match.FirstPlayer = std::move(firstPlayer);
    match.ColorBagData = board::test::Bag("FWPLSLPWFS");
    match.Seed = 11;
    return match;
}

inline PVEMatchData Pve(std::vector<data::AlienData> ally, std::vector<std::vector<data::AlienData>> rounds) {
    PVEMatchData match;
    match.Player1 = PlayerOf("", std::move(ally));
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        // Rounds are numbered from 1, so rounds[0] becomes round 1.
        match.EnemyRoundsData.push_back(RoundData{static_cast<std::int32_t>(i + 1), std::move(rounds[i])});
    }
    match.ColorBagData = board::test::Bag("FWPLSLPWFS");
    return match;
}

// Every process-wide random source scripted (or fresh) for the test, reset afterwards.
class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These sources outlive a test. Resetting before and after keeps values from leaking in
        // from a test outside this fixture, or out to one.
        board::BoardRandom::ResetForTests();
        BattleRandom::ResetForTests();
    }
    void TearDown() override {
        board::BoardRandom::ResetForTests();
        BattleRandom::ResetForTests();
    }
};

// A combat resolver on its own (no board): the history with one step, the sequence, and
// the squads of a match. PvP starts with the Ally acting.
template <class Resolver>
struct CombatFixture {
    // The resolver is initialised with the history and the sequence, so they are declared first
    // and destroyed after it.
    SnapshotManager history;
    Tavin tavin;
    Resolver combat;

    CombatFixture(const MatchData& match, const TablesBuilder& tables) {
        // Added ahead of Init, so the resolver starts with a history that already has a step.
        history.AddGameSnapshot(std::make_shared<GameSnapshot>());
        combat.Init(history, match, tavin, tables.Battle(ModeOf(match)));
        // Compiled only for resolvers that have SetAlienTurn, so the same fixture also serves
        // those without turns.
        if constexpr (requires { combat.SetAlienTurn(GroupType::Ally, 1); }) combat.SetAlienTurn(GroupType::Ally, 1);
    }

    // An index out of range throws from at(); a negative one turns into a huge unsigned value and
    // throws too.
    GameAlienResolver& Ally(int i) { return *combat.AllyAliens().AllAliens().at(static_cast<std::size_t>(i)); }
    GameAlienResolver& Enemy(int i) { return *combat.EnemyAliens().AllAliens().at(static_cast<std::size_t>(i)); }
    GameAlienModel& AllyModel(int i) { return Ally(i).GetGameAlienModel(); }
    GameAlienModel& EnemyModel(int i) { return Enemy(i).GetGameAlienModel(); }
    CombatSnapshot& Last() { return history.GetLastCombatSnapshot(); }
    // A new move's step, as the board opens it.
    void NewStep() { history.AddGameSnapshot(std::make_shared<GameSnapshot>()); }
};

inline board::ElementCounts Orbs(std::initializer_list<std::pair<ElementType, int>> counts) {
    board::ElementCounts map;
    // Adding rather than assigning lets an element appear twice: counts of 2 and 1 for the same
    // element give 3.
    for (const auto& [element, count] : counts) map[element] += count;
    return map;
}

} // namespace battle::test
