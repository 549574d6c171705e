/*
 * Checks the helper functions that game modes share: version comparison, number formatting, boss
 * and egg lookup, PvP unlocking, level parsing and the building of a match result. Pure functions
 * run through tables of cases, while lookups run against small game tables filled by a fixture
 * before each test. The match result tests start a real PvE match, then overwrite its last combat
 * snapshot through a reference, so a result can be asked for without playing any turns. A win and
 * a defeat draw their kill counts from different places, and the expected maps are chosen to tell
 * those apart.
 */
#include "modes/Helper.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>

#include "battle/BattleTestSupport.h"
#include "battle/rules/GameResolver.h"
#include "battle/rules/PVECombatResolver.h"
#include "data/GameTables.h"
#include "data/LevelRecords.h"
#include "data/ProfileData.h"
#include "json/Json.h"

namespace modes {
namespace {

// The result is true when the first argument is the higher version, so the app is the lower one.
// Parts are compared as numbers from the left and the first difference decides: "1.10" against
// "1.9" ties on 1, then 10 > 9 gives true. Running out of common parts, or meeting a part that is
// not a plain number, gives false unless an earlier part has already decided.
TEST(Helper, IsLowerVersionComparesTheFirstDifferingCommonPosition) {
    struct Case {
        const char* mail;
        const char* app;
        bool lower;
    };
    const Case cases[] = {
        {"1.5", "2.0", false},
        {"1.10", "1.9", true}, // whole numbers, not text
        {"1.2.3", "1.2", false}, // positions only the longer text has are not compared
        {"2", "1.9", true},
        {"1.3.0", "1.2.9", true},
        {"1.3.0", "1.3.0", false},
        {"1.3.0", "1.3.1", false},
        {"1.3.0", "2.0.5", false}, // the first part decides; the lower second part does not count
        {"1.3.0", "0.9.9", true},
        {"01.3", "1.3", false}, // leading zeros read as the same number
        {"", "1.0", false},
        {"1.x", "1.0", false}, // not a number: no decision, not lower
        {"1..5", "1.0.1", false},
        {"-1", "0", false},
        {"99999999999999999999999", "1", false}, // out of range: not a number
        {"1.4", "1.3.beta", true}, // decided before the unreadable part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Helper::IsLowerVersion(c.mail, c.app), c.lower) << "mail " << c.mail << ", app " << c.app;
    }
}

// Groups are counted from the right and the sign is not a digit, so -999 gets no space after its
// minus. INT32_MIN is in the table because its positive counterpart does not fit in 32 bits, which
// breaks any formatting that simply negates the value.
TEST(Helper, AddSpaceForThousandsGroupsDigitsInThrees) {
    struct Case {
        std::int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {999, "999"},
        {1000, "1 000"},
        {0, "0"},
        {1234567, "1 234 567"},
        {100000, "100 000"},
        {-1234, "-1 234"},
        {-999, "-999"},
        {INT32_MAX, "2 147 483 647"},
        {INT32_MIN, "-2 147 483 648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Helper::AddSpaceForThousands(c.value), c.text) << c.value;
    }
}

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot stand in a
// function that returns a level. Unreadable JSON therefore marks the test as failed but lets it
// run on.
data::SimpleLevelData LevelFrom(const char* enemies) {
    data::SimpleLevelData level;
    EXPECT_TRUE(json::Read(enemies, level.level));
    return level;
}

// Energy is stored as text and compared as a number across all rounds. "First" and "Second" tie at
// 500 and the earlier one wins, so a later creature must be strictly stronger to replace it. The
// unreadable "lots" neither wins nor stops the search.
TEST(Helper, GetBossTakesTheFirstOfTheHighestEnergy) {
    const data::AlienData boss = Helper::GetBoss(LevelFrom(R"({
        "1": {"a": {"Name": "Small", "Stats": {"Energy": "100"}},
              "b": {"Name": "First", "Stats": {"Energy": "500"}}},
        "2": {"c": {"Name": "Second", "Stats": {"Energy": "500"}},
              "d": {"Name": "Odd", "Stats": {"Energy": "lots"}}}})"));
    EXPECT_EQ(boss.Name, "First");

    // No creatures, or none above 0 (a missing stat counts as 0): the placeholder.
    for (const char* enemies : {"{}", R"({"1": {"a": {"Name": "Weak", "Stats": {"Energy": "0"}},
                                                "b": {"Name": "Bare"}}})"}) {
        const data::AlienData placeholder = Helper::GetBoss(LevelFrom(enemies));
        EXPECT_FALSE(placeholder.Name.has_value()) << enemies;
        // The two ASSERT checks here guard the dereferences that follow them, since an absent
        // Stats or a null FindValue result would otherwise crash the test run.
        ASSERT_TRUE(placeholder.Stats.has_value());
        EXPECT_EQ(placeholder.Stats->size(), 1u);
        ASSERT_NE(placeholder.Stats->FindValue("Energy"), nullptr);
        EXPECT_EQ(*placeholder.Stats->FindValue("Energy"), "0");
    }
}

// Small tables that are filled afresh for each test, so a test can change them without affecting
// the next.
struct HelperTables : ::testing::Test {
    data::GameTables tables;

    void SetUp() override {
        json::OrderedMap<int, data::WorldInfo> worlds;
        // World 1 sends node 1 to level 7 and node 2 to level 9. The level table below is keyed by
        // text, so a node's number 9 has to be found under "9".
        ASSERT_TRUE(json::Read(R"({"1": {"Nodes": {"1": {"Level": 7}, "2": {"Level": 9}}, "WorldName": "w"}})",
                               worlds));
        tables.Worlds.Set(worlds);
        json::OrderedMap<std::string, data::SimpleLevelData> levels;
        levels["7"] = LevelFrom(R"({"1": {"a": {"Name": "Early", "Stats": {"Energy": "50"}}}})");
        levels["9"] = LevelFrom(R"({"1": {"a": {"Name": "Last", "Stats": {"Energy": "90"}}}})");
        tables.Levels.Set(levels);
        json::OrderedMap<std::string, data::EggAsset> eggs;
        eggs["rare"] = {"RareAsset", "RareEgg"};
        tables.EggsAssets.Set(eggs);
        json::OrderedMap<int, data::PlayerLevelInfo> playerLevels;
        // Levels 0 to 4 need 0, 100, 200, 300 and 400 points.
        for (int key = 0; key < 5; ++key) playerLevels[key].XP = key * 100;
        tables.PlayerLevels.Set(playerLevels);
        tables.Gameplay.SetFloat("k_PVPUnlockedAtLevel", 3.f);
    }
};

// The lookup goes from world to node to level and then picks that level's boss: world 1, node 2
// leads to level 9 and "Last". World 1 has no node 3 and there is no world 2, so each pair breaks
// the chain at a different link. Either way the nameless placeholder comes back, as it does for
// empty tables.
TEST_F(HelperTables, GetStageBossReadsTheNodesLevelAndFallsBackOnMissingKeys) {
    EXPECT_EQ(Helper::GetStageBoss(tables, 1, 2).Name, "Last");
    EXPECT_EQ(Helper::GetStageBoss(tables, 1, 1).Name, "Early");
    for (const auto& [world, node] : {std::pair{1, 3}, std::pair{2, 1}}) {
        EXPECT_FALSE(Helper::GetStageBoss(tables, world, node).Name.has_value()) << world << "/" << node;
    }
    data::GameTables noTables;
    EXPECT_FALSE(Helper::GetStageBoss(noTables, 1, 1).Name.has_value());
}

// The part after the first underscore is looked up in the egg table and the part before it is kept
// as a prefix. With exactly two parts both results are replaced; with a third part only the second
// result is, and the first stays the whole key. A key without an underscore, or with an unknown
// second part, is returned unchanged in both.
TEST_F(HelperTables, GetEggAssetByKeyShape) {
    struct Case {
        const char* key;
        Helper::EggAssets assets;
    };
    const Case cases[] = {
        {"plain", {"plain", "plain"}},
        {"fire_rare", {"fire_RareAsset", "fire_RareEgg"}},
        {"fire_rare_x", {"fire_rare_x", "fire_RareEgg"}},
        {"fire_unknown", {"fire_unknown", "fire_unknown"}}, // logged
    };
    for (const Case& c : cases) EXPECT_EQ(Helper::GetEggAsset(tables, c.key), c.assets) << c.key;
}

TEST_F(HelperTables, IsPvpUnlockedAtTheLevelBeforeTheThreshold) {
    // k_PVPUnlockedAtLevel 3 opens at 0-based level 2, from 200 points.
    struct Case {
        std::int32_t xp;
        bool developer;
        bool unlocked;
    };
    // 199 points is still level 1 and 200 reaches level 2. 99999 lies far beyond the last row, at
    // 400, and must still count as unlocked. The last two rows differ only in the developer flag,
    // which opens PvP even at 0 points.
    const Case cases[] = {
        {199, false, false}, {200, false, true}, {450, false, true}, {99999, false, true},
        {0, false, false},   {0, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Helper::isPvpUnlocked(tables, c.xp, c.developer), c.unlocked) << c.xp << " dev " << c.developer;
    }
}

// Key "7" stands before "2" in the JSON and becomes round 1, so rounds are numbered by position
// and neither sorted nor named by key. In the colour bag "red" and "r" both give Fire, while the
// unknown "x" gives Count and keeps its place, so the result is as long as the bag.
TEST(Helper, ParseLevelNumbersRoundsInTableOrderAndParseColorsReadsNamesAndInitials) {
    data::ProfileData profile;
    profile.CurrentLevel.emplace();
    ASSERT_TRUE(json::Read(R"({"7": {"a": {"Name": "Seven"}}, "2": {"b": {"Name": "TwoA"}, "c": {"Name": "TwoB"}}})",
                           profile.CurrentLevel->level));
    profile.CurrentLevel->colorBag = std::vector<std::string>{"red", "r", "x"};
    const std::vector<battle::RoundData> rounds = Helper::ParseLevel(profile, "CurrentLevel");
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(rounds[0].RoundNumber, 1);
    EXPECT_EQ(rounds[0].RoundAliens.at(0).Name, "Seven");
    EXPECT_EQ(rounds[1].RoundNumber, 2);
    ASSERT_EQ(rounds[1].RoundAliens.size(), 2u);
    EXPECT_EQ(rounds[1].RoundAliens[1].Name, "TwoB");
    using board::ElementType;
    EXPECT_EQ(Helper::ParseColors(profile), (std::vector{ElementType::Fire, ElementType::Fire, ElementType::Count}));
}

// A PvE match of allies Ally1 to Ally3 against rounds {A, B} and {A, B, C}, whose last
// combat step a case writes directly: the match result reads only that step, the rounds
// and the profile.
class MatchResultTest : public battle::test::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        using battle::test::Entry;
        using board::ElementType;
        battle::test::TablesBuilder tables;
        // Allies and enemies share one species table, so every name used in the match below has to
        // be registered here before the resolver is built.
        for (const char* name : {"Ally1", "Ally2", "Ally3", "A", "B", "C"}) {
            tables.Specie(name, ElementType::Fire, battle::UltimateType::AreaAttack);
        }
        m_resolver = std::make_unique<battle::GameResolver>(tables.Build());
        ASSERT_TRUE(m_resolver->Init(battle::test::Pve({Entry("Ally1"), Entry("Ally2"), Entry("Ally3")},
                                                       {{Entry("A"), Entry("B")}, {Entry("A"), Entry("B"), Entry("C")}})));
        m_profile.CurrentLevel.emplace();
        m_profile.CurrentLevel->number = "12";
    }

    // Returns a reference into the resolver's own history, so what a test writes here is what
    // GetMatchResult later reads.
    battle::CombatSnapshot& Last() { return m_resolver->GetSnapshotManager().GetLastCombatSnapshot(); }

    // Sets all three allies on every call, reviving those from count onwards. With count 1 the
    // first is dead and the other two alive, so calls in a loop do not add up.
    void KillAllies(int count) {
        auto& allies = Last().player1Aliens->gameAliens;
        for (int i = 0; i < 3; ++i) allies.at(static_cast<std::size_t>(i)).alienModel.Alive = i >= count;
    }

    // An attacker of the last step, of either side, alive or not.
    void AddAttacker(const std::string& specie, bool alive) {
        battle::AlienAttacker attacker;
        attacker.Attacker.alienModel.SpecieName = specie;
        // The name differs from the species on purpose: a count made by name would give "AEvolved"
        // and fail the comparison.
        attacker.Attacker.alienModel.Name = specie + "Evolved";
        attacker.Attacker.alienModel.Alive = alive;
        Last().alienAttackers.push_back(attacker);
    }

    // Turns the kill list into a sorted map so that tests do not depend on its order.
    static std::map<std::string, int> Kills(const data::MatchResult& result) {
        std::map<std::string, int> kills;
        for (const auto& [name, count] : result.KilledAliens) kills[name] = count;
        return kills;
    }

    std::unique_ptr<battle::GameResolver> m_resolver;
    data::ProfileData m_profile;
};

TEST_F(MatchResultTest, AWinCountsEveryEnemyOfEveryRoundAndStarsFollowTheAlliesLost) {
    // Each lost ally costs one star, but a win keeps at least one: three dead would leave 0 and
    // still gives 1.
    const std::pair<int, int> cases[] = {{0, 3}, {1, 2}, {2, 1}, {3, 1}}; // allies dead, stars
    for (const auto& [dead, stars] : cases) {
        KillAllies(dead);
        AddAttacker("Ally1", false); // the last step is not read on a win
        const data::MatchResult result = Helper::GetMatchResult(m_profile, *m_resolver, true);
        // Rounds {A, B} and {A, B, C} add up to A 2, B 2 and C 1. The dead attackers pile up from
        // case to case and must leave these numbers unchanged.
        EXPECT_EQ(Kills(result), (std::map<std::string, int>{{"A", 2}, {"B", 2}, {"C", 1}})) << dead;
        EXPECT_EQ(result.StarsWon, stars) << dead;
        EXPECT_TRUE(result.WonMatch);
        EXPECT_EQ(result.TypeOfMatch, data::MatchType::PVE);
        ASSERT_TRUE(result.CurrentLevel);
        EXPECT_EQ(result.CurrentLevel->number, "12");
        EXPECT_EQ(result.MatchOrbesDestroyed, m_resolver->GetBoardResolver().orbesDestroyed);
    }
}

TEST_F(MatchResultTest, ADefeatCountsTheRoundsBeforeAndTheLastStepsDeadAttackersBySpecies) {
    // Lost in round 1: only the last step's dead attackers, an ally among them, under the
    // species name; the living one is skipped.
    KillAllies(3);
    AddAttacker("A", false);
    AddAttacker("Ally2", false);
    AddAttacker("B", true);
    AddAttacker("A", false);
    data::MatchResult result = Helper::GetMatchResult(m_profile, *m_resolver, false);
    EXPECT_EQ(Kills(result), (std::map<std::string, int>{{"A", 2}, {"Ally2", 1}}));
    EXPECT_EQ(result.StarsWon, 0);
    EXPECT_FALSE(result.WonMatch);

    // Mended: lost in round 3 of a level whose third round is C alone, after a step that
    // won no round (so it records round 1): rounds 1 and 2 by name, then the last step.
    battle::test::TablesBuilder tables;
    for (const char* name : {"Ally1", "A", "B", "C"}) {
        tables.Specie(name, board::ElementType::Water, battle::UltimateType::AreaAttack);
    }
    battle::GameResolver three(tables.Build());
    using battle::test::Entry;
    ASSERT_TRUE(three.Init(battle::test::Pve({Entry("Ally1")}, {{Entry("A")}, {Entry("A"), Entry("B")}, {Entry("C")}})));
    // The cast to a reference throws if the match did not get a PvE resolver, so a wrong setup
    // cannot pass unnoticed.
    dynamic_cast<battle::PVECombatResolver&>(three.GetCombatResolver()).LoadRounds(3, false);
    battle::CombatSnapshot& last = three.GetSnapshotManager().GetLastCombatSnapshot();
    // Makes sure the snapshot and the resolver disagree about the round. If the result trusted the
    // snapshot's round 1, no earlier rounds would be counted and only C would appear; the expected
    // A 2 and B 1 come from rounds 1 and 2.
    ASSERT_EQ(last.currentRound, 1);
    battle::AlienAttacker dead;
    dead.Attacker.alienModel.SpecieName = "C";
    last.alienAttackers.push_back(dead);
    result = Helper::GetMatchResult(m_profile, three, false);
    EXPECT_EQ(Kills(result), (std::map<std::string, int>{{"A", 2}, {"B", 1}, {"C", 1}}));
    EXPECT_EQ(result.StarsWon, 0);
}

} // namespace
} // namespace modes
