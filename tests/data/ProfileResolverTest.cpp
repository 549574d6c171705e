/*
 * Applies profile rules by name through ProfileResolver::ApplyRule and checks what surrounds a
 * rule: the commit, the queued command and the handling of errors. In these tests a rule that
 * returns, even with KO, passes one command with a checksum to the callback, while a rule that
 * throws leaves the live profile as it was and passes nothing. The callback appends to a list in
 * the test class, and most checks compare the profile's text before and after.
 */
#include "data/ProfileResolver.h"

#include "data/ProfileChecksum.h"
#include "data/ProfileError.h"
#include "data/ProfileResolverFixture.h"
#include "data/TablesError.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace data {
namespace {

using testing::RulesTest;
using Applied = ProfileResolver::AppliedCommand;

// Records the commands a rule queues. gtest builds a new object for each test, so the list starts
// empty.
class ProfileResolverTest : public RulesTest {
protected:
    // Fixes the time to k_now and the event to an empty text. The argument is passed as it would
    // be sent, so a text needs its own JSON quotes. Exceptions from the rule go straight through
    // to the test.
    ProfileResolverResponse Apply(std::string_view rule, ProfileData& live, std::string_view argument) {
        return Resolver().ApplyRule(rule, live, argument, k_now, "", [this](Applied command) {
            queued.push_back(std::move(command));
        });
    }

    std::vector<Applied> queued;
};

TEST_F(ProfileResolverTest, AppliedRuleReplacesTheLiveProfileAndQueuesItsChecksum) {
    ProfileData live = FixtureProfile();
    const ProfileResolverResponse response =
        Resolver().ApplyRule("SetCurrentSquad", live, "1", k_now, R"({"e":1})",
                             [this](Applied command) { queued.push_back(std::move(command)); });

    EXPECT_EQ(response.result, ProfileResolverResult::NA);
    EXPECT_EQ(live.CurrentSquad, 1);
    EXPECT_EQ(response.profile, live);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Command, "SetCurrentSquad");
    EXPECT_EQ(queued[0].Arguments, "1");
    EXPECT_EQ(queued[0].ts, k_now);
    EXPECT_EQ(queued[0].Event, R"({"e":1})");
    // The checksum describes the profile after the rule; one taken before the change would equal
    // the fixture's and fail the next check.
    EXPECT_EQ(queued[0].Hash, ProfileChecksum::Generate(live));
    EXPECT_NE(queued[0].Hash, ProfileChecksum::Generate(FixtureProfile())); // 1 byte less: "1" for "2"
}

TEST_F(ProfileResolverTest, RefusedRuleIsQueuedLikeAnyOther) {
    ProfileData live = FixtureProfile();
    // A refusal is an ordinary result and not an exception, so the command still goes out although
    // the profile's text is the same.
    const ProfileResolverResponse response = Apply("BuyCoinsWithGems", live, "250");
    EXPECT_EQ(response.result, ProfileResolverResult::KO);
    EXPECT_EQ(Text(live), Text(FixtureProfile()));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Hash, "9");
}

// A rule that fails, even after it has begun changing the profile, leaves the live profile
// exactly as it was, and the command is not queued: the error reaches the caller.
TEST_F(ProfileResolverTest, RuleThatThrowsPartWayLeavesTheLiveProfileAndQueuesNothing) {
    // One damaged set of tables serves all cases: Eggs loses the egg of the fixture nest,
    // Cindrel's duplicate loot asks for an essence, and UpgradeCosts loses row 10. Each case runs
    // into its own gap, except Ghostling, which is a species the catalogue lacks.
    json::Value eggs = testing::FixtureTables()["Eggs"];
    json::Value plant = testing::Without(eggs["Plant"], "Sproutle"); // the fixture nest's egg
    eggs.Set("Plant", plant);
    json::Value fire = eggs["Fire"];
    json::Value cindrel = fire["Cindrel"];
    // Food first, then an essence the profile lacks: the rule fails after granting food.
    cindrel.Set("LootForDuplicatedCreature", json::Value::MakeObject({{"Food", json::Value(400)},
                                                                      {"ShadowEssence", json::Value(3)}}));
    fire.Set("Cindrel", cindrel);
    eggs.Set("Fire", fire);
    json::Value upgrades = testing::Without(testing::FixtureTables()["UpgradeCosts"], "10");
    json::Value tables = testing::With(testing::With(testing::FixtureTables(), "Eggs", eggs), "UpgradeCosts", upgrades);
    UseTables(tables);

    struct Case {
        const char* what;
        std::string_view rule;
        std::string_view argument;
        // Runs before the snapshot is taken, so its own edits are not mistaken for traces left by
        // the rule.
        void (*prepare)(ProfileData&);
    };
    const Case cases[] = {
        {"no UpgradeCosts row for level 10", "FeedAlien", R"("Cindrel")", [](ProfileData&) {}},
        {"a fed species missing from the catalogue", "FeedAlien", R"("Ghostling")",
         [](ProfileData& p) {
             // Both decks get an entry so that the rule is not stopped by the profile before it
             // reaches the catalogue.
             p.SpeciesDeck->insert_or_assign("Ghostling", 0);
             p.SpeciesProgressDeck->insert_or_assign("Ghostling", SpecieProgress{});
         }},
        {"a hatched duplicate missing from Eggs", "HatchEgg", R"("nest_1")",
         [](ProfileData& p) { p.Nests->FindValue("nest_1")->HatchTime = k_now; }},
        {"duplicate loot failing after its food", "HatchEgg", R"("nest_2")",
         [](ProfileData& p) {
             // This case shows that a rule does not write straight into the live profile: if it
             // did, the 400 food would remain after the failure.
             p.Nests->FindValue("nest_2")->hatchingEgg = "Cindrel";
             p.EssenceCollected->erase("Shadow");
         }},
    };
    for (const Case& c : cases) {
        ProfileData live = FixtureProfile();
        c.prepare(live);
        const std::string before = Text(live);
        // The list outlives a round of the loop, and a leftover command would be blamed on the
        // next case.
        queued.clear();
        // The cases fail in different lookups, so only the fact of an exception is checked and not
        // its type.
        EXPECT_ANY_THROW(Apply(c.rule, live, c.argument)) << c.what;
        EXPECT_EQ(Text(live), before) << c.what;
        EXPECT_TRUE(queued.empty()) << c.what;
    }
}

TEST_F(ProfileResolverTest, UnknownRuleIsRefusedBeforeAnythingRuns) {
    ProfileData live = FixtureProfile();
    // The argument is valid JSON, so it is the name that gets refused.
    EXPECT_THROW(Apply("GetNewMissions", live, "false"), std::invalid_argument);
    EXPECT_TRUE(queued.empty());
}

// Texts arrive as JSON string literals, numbers as their digits.
TEST_F(ProfileResolverTest, ArgumentsOfTheWrongShapeAreErrors) {
    struct Case {
        std::string_view rule;
        std::string_view argument;
    };
    const Case cases[] = {
        {"HatchEgg", "nest_1"},          // a bare word is not a JSON text
        {"FeedAlien", "{}"},
        {"SetCurrentSquad", "\"2\""},    // a number is sent as digits
        {"SetCurrentSquad", "2.5"},
        {"BuyCoinsWithGems", ""},
        {"SetSquadAliens", "[1,2]"},
        {"UnlockSpecie", "\"Embit\""},
        {"UpdateNewness", "{\"Item1\":\"Sometimes\"}"},
    };
    for (const Case& c : cases) {
        ProfileData live = FixtureProfile();
        EXPECT_THROW(Apply(c.rule, live, c.argument), std::invalid_argument) << c.rule << " " << c.argument;
        EXPECT_EQ(Text(live), Text(FixtureProfile())) << c.rule;
    }
    ProfileData live = FixtureProfile();
    // Blanks around the digits are accepted; an exception here would fail the test.
    Apply("SetCurrentSquad", live, " 2 ");
    EXPECT_EQ(live.CurrentSquad, 2);
}

TEST_F(ProfileResolverTest, MissingProfileMembersAndTablesAreErrors) {
    ProfileData live = FixtureProfile();
    live.Nests.reset();
    EXPECT_THROW(Apply("HatchEgg", live, R"("nest_1")"), ProfileError);
    // The assignment inside the call restores the nests removed above and still yields the lvalue
    // that Apply needs.
    EXPECT_THROW(Apply("HatchEgg", live = FixtureProfile(), R"("nest_9")"), ProfileError);

    // The table source returns a null set, which must surface as a TablesError when the rule needs
    // a table.
    const ProfileResolver noTables([] { return std::shared_ptr<const GameTables>(); }, [] { return json::DateTime(); });
    ProfileData profile = FixtureProfile();
    EXPECT_THROW(noTables.FeedAlien(profile, R"("Tidepup")", k_now, ""), TablesError);
}

} // namespace
} // namespace data
