/*
 * Tests the rules that refill counters over time and those that spend gems, food or energy, then
 * the daily streak, adverts, tutorials and newness flags. The refresh methods are fed small
 * hand-made profiles with small timestamps, which keeps the arithmetic readable, and their
 * returned counter is compared. Rules with a text argument go through Run and its before-and-after
 * comparison of the fixture profile. Intervals and prices come from the loaded tables, so a test
 * that depends on one replaces it with UseTables before it asks for a resolver.
 */
#include "data/ProfileResolver.h"

#include "data/ProfileError.h"
#include "data/ProfileResolverFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

// The rules on energy, currencies, continues, the daily streak, tutorials and newness,
// over the fixture profile: Gems 85, Food 4620, Energy 17 of a cap of 25 (player level 5),
// a current level costing 6 energy with one continue bought, a streak of day 3 with one
// continue bought; k_RefillEnergyGemsCost 30, k_continueBaseGems 15, k_continueMultiplier 2.
namespace data {
namespace {

using testing::RulesTest;
using Result = ProfileResolverResult;
using Frequency = MissionAssigner::EventFrequency;

class EnergyRulesTest : public RulesTest {};

// The name is overloaded: this cast selects the form with the common rule signature. The other
// form is static, takes the gems and the food as numbers and returns a bool.
const auto k_buyCoins = static_cast<ProfileResolver::Rule>(&ProfileResolver::BuyCoinsWithGems);

// One refresh: the counter before, the time in seconds, and the counter expected back. A
// GameProperty is written as its timestamp, then its value.
struct Regeneration {
    GameProperty counter;
    std::int64_t now;
    GameProperty expected;
};

// Puts the same counter in all four places, so any of the refresh methods can be tested on the
// result.
ProfileData WithCounters(const GameProperty& counter) {
    ProfileData profile;
    profile.Energy = counter;
    profile.TitanLife = counter;
    profile.FreeMetalChests = counter;
    profile.FreeDiamondChests = counter;
    return profile; // XP 0: an energy cap of 20
}

TEST_F(EnergyRulesTest, RefreshLives) {
    UseTables(testing::TablesWithGameplay(testing::FixtureTables(), "k_livesEvery", 10.0));
    // The stamp advances by whole intervals so that the remainder is not lost: 1500 seconds hold
    // two steps of 600, which leaves the stamp at 1200. Reaching past the cap drops the remainder
    // and stamps the present. With a stamp in the future the distance counts without its sign, and
    // 2100 moves on to 2700, further ahead of the clock.
    const Regeneration cases[] = {
        {{0, 18}, 1500, {1200, 20}},     // 25 minutes: 2 lives, the remaining 5 minutes carry over
        {{0, 18}, 1800, {1800, 20}},     // 3 lives would pass the cap: capped, stamped now
        {{0, 20}, 100000, {0, 20}},      // at the cap nothing moves
        {{0, 23}, 100000, {0, 23}},      // nor above it
        {{2100, 15}, 1500, {2700, 16}},  // a stamp 10 minutes in the future counts the same
        {{0, 15}, 599, {0, 15}},         // no whole interval yet
    };
    for (const Regeneration& c : cases) {
        EXPECT_EQ(Resolver().RefreshLives(WithCounters(c.counter), c.now), c.expected) << c.counter.value << " at " << c.now;
    }
    // An interval of 0 turns regeneration off, however much time has passed, rather than dividing
    // by it.
    UseTables(testing::TablesWithGameplay(testing::FixtureTables(), "k_livesEvery", 0.0));
    EXPECT_EQ(Resolver().RefreshLives(WithCounters({0, 15}), 1000000), (GameProperty{0, 15}));
    // A profile without an energy counter is an error, not an empty counter.
    EXPECT_THROW(Resolver().RefreshLives(ProfileData{}, 0), ProfileError);
}

// Steps of 7.5 minutes: the count uses whole 7-minute steps, the stamp moves 7.5 per step.
TEST_F(EnergyRulesTest, RefreshTitanLives) {
    UseTables(testing::TablesWithGameplay(testing::FixtureTables(), "k_titanEnergyEvery", 7.5));
    // Counting and stamping use different steps. In the third row 420 seconds are one 7-minute
    // step, but the stamp moves 450, from 100 to 550, which is later than the present 520. In the
    // second row 1000 seconds hold two steps, so the stamp is 900. The last two rows are one
    // second apart: 419 seconds are less than a step, so nothing is stamped.
    const Regeneration cases[] = {
        {{0, 0}, 900, {900, 2}},
        {{0, 0}, 1000, {900, 2}},
        {{100, 0}, 520, {550, 1}},
        {{0, 1}, 1300, {1300, 3}}, // 3 steps pass the cap of 3
        {{0, 3}, 420, {420, 3}},   // unlike energy, a full counter with a step is stamped now
        {{0, 3}, 419, {0, 3}},
    };
    for (const Regeneration& c : cases) {
        EXPECT_EQ(Resolver().RefreshTitanLives(WithCounters(c.counter), c.now), c.expected)
            << c.counter.value << " at " << c.now;
    }
}

// Metal chests: one per 240 minutes, at most 3; diamond: one per 1440 minutes, at most 1.
TEST_F(EnergyRulesTest, RefreshFreeChest) {
    // 240 minutes are 14400 seconds. From 1 chest, 28800 seconds add two and reach the cap of 3;
    // from 0, 28900 seconds add two and keep the spare 100 seconds by stamping 28800.
    const Regeneration metal[] = {
        {{0, 4}, 60, {60, 3}}, // above the cap without a whole interval: down to the cap, stamped now
        {{0, 1}, 60, {0, 1}},
        {{0, 1}, 28800, {28800, 3}},
        {{0, 0}, 28900, {28800, 2}},
    };
    for (const Regeneration& c : metal) {
        EXPECT_EQ(Resolver().RefreshFreeChest(WithCounters(c.counter), ChestType::Metal, c.now), c.expected)
            << c.counter.value << " at " << c.now;
    }
    EXPECT_EQ(Resolver().RefreshFreeChest(WithCounters({0, 0}), ChestType::Diamond, 86400), (GameProperty{86400, 1}));
    // The same counter as energy stays above its cap.
    UseTables(testing::TablesWithGameplay(testing::FixtureTables(), "k_livesEvery", 240.0));
    // The interval now equals that of the metal chests, so the difference lies in the rule: 24 is
    // above the cap of 20 and is left alone, where 4 chests were cut to 3.
    EXPECT_EQ(Resolver().RefreshLives(WithCounters({0, 24}), 60), (GameProperty{0, 24}));
    // Just the two chest types with a counter of their own are accepted here; ThreeStars throws.
    EXPECT_THROW(Resolver().RefreshFreeChest(WithCounters({0, 0}), ChestType::ThreeStars, 60), std::invalid_argument);
}

TEST_F(EnergyRulesTest, SubstractCurrentLevelLives) {
    const RuleCase cases[] = {
        {"the level's 6 lives are spent", "", nullptr, Result::OK, [](ProfileData& p) { p.Energy->value = 11; }},
        {"a full counter restarts its regeneration", "", [](ProfileData& p) { p.Energy->value = 25; }, Result::OK,
         [](ProfileData& p) {
             // A full counter does not regenerate, so its stamp may be old. Without a new stamp
             // the next refresh would count all that time and give the 6 lives straight back.
             p.Energy->value = 19;
             p.Energy->ts = k_now;
         }},
        // The restart stands even when the level is refused: the server does the same.
        {"a full counter too small for the level", "",
         [](ProfileData& p) {
             // The new stamp is set before the cost is checked, and 30 is more than the 25
             // available, so the rule answers KO with a changed profile. Callers cannot take KO to
             // mean that nothing moved.
             p.Energy->value = 25;
             p.CurrentLevel->lifes = "30";
         },
         Result::KO, [](ProfileData& p) { p.Energy->ts = k_now; }},
        {"not enough lives", "", [](ProfileData& p) { p.Energy->value = 5; }, Result::KO, nullptr},
    };
    const ProfileResolverResponse spent = Run(&ProfileResolver::SubstractCurrentLevelLives, cases[0]);
    ASSERT_EQ(spent.es.size(), 1u);
    EXPECT_EQ(spent.es[0].type, "Quirvelgames.Events.Game.MatchCreatedEvent");
    EXPECT_EQ(spent.es[0].value, R"({"GameId":0,"MatchId":"","Players":[],"Type":"pve","GameName":"2-3","Reason":""})");
    for (const RuleCase& c : {cases[1], cases[2], cases[3]}) {
        EXPECT_EQ(Run(&ProfileResolver::SubstractCurrentLevelLives, c).es.size(), c.result == Result::OK ? 1u : 0u);
    }

    ProfileData profile = FixtureProfile();
    // The cost is stored as text and parsed when the level starts. Text that is not a number
    // throws, as does a missing current level, instead of giving KO.
    profile.CurrentLevel->lifes = "six";
    EXPECT_THROW(Resolver().SubstractCurrentLevelLives(profile, "", k_now, ""), ProfileError);
    profile.CurrentLevel.reset();
    EXPECT_THROW(Resolver().SubstractCurrentLevelLives(profile, "", k_now, ""), ProfileError);
}

TEST_F(EnergyRulesTest, RefillEnergy) {
    Run(&ProfileResolver::RefillEnergy, {"30 gems add a full counter on top", "", nullptr, Result::OK, [](ProfileData& p) {
            // The refill adds the cap of 25 to the 17 left, so the value may exceed the cap, and
            // RefreshLives then leaves it alone until it drops below.
            p.Gems = 55;
            *p.Energy = {k_now, 42};
        }});
    Run(&ProfileResolver::RefillEnergy, {"29 gems", "", [](ProfileData& p) { p.Gems = 29; }, Result::KO, nullptr});
}

TEST_F(EnergyRulesTest, BuyCoinsWithGems) {
    const RuleCase cases[] = {
        {"300 food for 3 gems", "300", nullptr, Result::OK,
         [](ProfileData& p) {
             // One gem buys 100 food. The next row spends all 85 gems for 8500 food, which shows
             // that a balance of exactly 0 is allowed.
             p.Gems = 82;
             p.Food = 4920;
         }},
        {"every gem", "8500", nullptr, Result::OK,
         [](ProfileData& p) {
             p.Gems = 0;
             p.Food = 13120;
         }},
        {"not a multiple of 100", "250", nullptr, Result::KO, nullptr},
        {"more than the gems buy", "8600", nullptr, Result::KO, nullptr},
        {"a negative amount would sell food for gems", "-300", nullptr, Result::KO, nullptr},
    };
    for (const RuleCase& c : cases) Run(k_buyCoins, c);

    ProfileData profile = FixtureProfile();
    EXPECT_TRUE(ProfileResolver::BuyCoinsWithGems(profile, 5, 500));
    // Depends on the purchase before it: 85 - 5 leaves 80 gems, so 81 is one too many. The refused
    // calls must leave both counters as they were.
    EXPECT_FALSE(ProfileResolver::BuyCoinsWithGems(profile, 81, 1));
    EXPECT_FALSE(ProfileResolver::BuyCoinsWithGems(profile, -1, 0));
    EXPECT_EQ(profile.Gems, 80);
    EXPECT_EQ(profile.Food, 5120);
}

TEST_F(EnergyRulesTest, ManagePurchase) {
    // The item costs 20 gems and gives 1000 food. An item that does not exist gets the same KO as
    // one that is too dear, not an exception.
    Run(&ProfileResolver::ManagePurchase, {"a gem-priced item", R"("FoodSmall")", nullptr, Result::OK, [](ProfileData& p) {
            p.Gems = 65;
            p.Food = 5620;
        }});
    Run(&ProfileResolver::ManagePurchase, {"too dear", R"("FoodLarge")", nullptr, Result::KO, nullptr});
    Run(&ProfileResolver::ManagePurchase, {"unknown item", R"("Nothing")", nullptr, Result::KO, nullptr});
}

TEST_F(EnergyRulesTest, ContinueCostGrowsWithEachContinue) {
    struct Case {
        double multiplier;
        int continues;
        std::int64_t cost;
    };
    // The multiplier is raised to the number of continues, cut to a whole number and then
    // multiplied by 15: 1.5^3 is 3.375, cut to 3, so 45 and not 50. A power too large for 64 bits
    // gives the largest value, which keeps the price from wrapping to something cheap.
    const Case cases[] = {
        {2.0, 0, 15}, {2.0, 1, 30}, {2.0, 2, 60},
        {1.5, 3, 45},                                  // 3.375 truncated
        {2.0, 40, std::int64_t{15} << 40},             // computed in 64 bits
        {2.0, 70, std::numeric_limits<std::int64_t>::max()},
    };
    for (const Case& c : cases) {
        UseTables(testing::TablesWithGameplay(testing::FixtureTables(), "k_continueMultiplier", c.multiplier));
        ProfileData profile = FixtureProfile();
        profile.CurrentLevel->continues = c.continues;
        EXPECT_EQ(Resolver().GetGemsToContinue(profile), c.cost) << c.multiplier << "^" << c.continues;
    }
}

TEST_F(EnergyRulesTest, Continue) {
    const RuleCase cases[] = {
        {"the second continue costs 30", "", nullptr, Result::OK,
         [](ProfileData& p) {
             // One continue was bought before, so the price is 15 * 2 = 30 gems; the counter then
             // goes to 2, which makes the next one dearer.
             p.Gems = 55;
             p.CurrentLevel->continues = 2;
         }},
        {"29 gems", "", [](ProfileData& p) { p.Gems = 29; }, Result::KO, nullptr},
        // 15 * 2^40 gems: beyond any 32-bit gem count.
        {"a price past 32 bits", "",
         [](ProfileData& p) {
             // Even the largest gem count must be refused. The low 32 bits of 15 * 2^40 are all
             // zero, so a price narrowed to an int would be free.
             p.Gems = std::numeric_limits<int>::max();
             p.CurrentLevel->continues = 40;
         },
         Result::KO, nullptr},
        {"no current level", "", [](ProfileData& p) { p.CurrentLevel.reset(); }, Result::KO, nullptr},
    };
    EXPECT_EQ(Run(&ProfileResolver::Continue, cases[0]).meta, R"({"gems":"30"})");
    EXPECT_EQ(Run(&ProfileResolver::Continue, cases[1]).meta, R"({"reason":"out of gems"})");
    EXPECT_EQ(Run(&ProfileResolver::Continue, cases[2]).meta, R"({"reason":"out of gems"})");
    // A missing level is answered with KO and a reason here, whereas SubstractCurrentLevelLives
    // throws for it.
    EXPECT_EQ(Run(&ProfileResolver::Continue, cases[3]).meta, R"({"reason":"unknown"})");
}

TEST_F(EnergyRulesTest, ContinueDailyStreak) {
    const ProfileResolverResponse bought = Run(&ProfileResolver::ContinueDailyStreak,
                                               {"the second streak continue costs 30", "", nullptr, Result::OK, [](ProfileData& p) {
                                                    p.Gems = 55;
                                                    p.DailyRewardsProgress->StreakContinues = 2;
                                                    // Buying sets the flag and leaves the time of the
                                                    // last reward alone; RefreshDailyRewards later uses
                                                    // the flag up to save the streak.
                                                    p.DailyRewardsProgress->ContinuePurchased = true;
                                                }});
    // The day reported is the one to be claimed next, after day 3.
    EXPECT_EQ(bought.meta, R"({"day":4})");
    Run(&ProfileResolver::ContinueDailyStreak, {"29 gems", "", [](ProfileData& p) { p.Gems = 29; }, Result::KO, nullptr});

    ProfileData profile = FixtureProfile();
    profile.DailyRewardsProgress->StreakContinues = 0;
    profile.Gems = 1000;
    // The price rises by 15 per streak continue, so the third costs 45; doubling, as for level
    // continues, would make it 60.
    for (const int cost : {15, 30, 45}) {
        const int gems = profile.Gems;
        EXPECT_EQ(Resolver().ContinueDailyStreak(profile, "", k_now, "").result, Result::OK);
        EXPECT_EQ(gems - profile.Gems, cost);
    }
}

TEST_F(EnergyRulesTest, DailyStreakIsLostAfterTwoDays) {
    struct Case {
        std::int64_t lastReward;
        bool continuePurchased;
        bool lost;
    };
    // Two days are 172800 seconds: exactly that is lost, one second less is not. A reward dated
    // two days ahead counts as lost too. The check also reports a loss when a continue was bought,
    // since it leaves that flag to RefreshDailyRewards.
    for (const Case& c : {Case{k_now - 172799, false, false}, Case{k_now - 172800, false, true},
                          Case{k_now + 172800, false, true}, Case{k_now - 172800, true, true}}) {
        ProfileData profile = FixtureProfile();
        profile.DailyRewardsProgress->LastRewardTs = c.lastReward;
        profile.DailyRewardsProgress->ContinuePurchased = c.continuePurchased;
        EXPECT_EQ(ProfileResolver::CheckDailyRewardStreakLost(profile, k_now), c.lost) << c.lastReward;

        DailyRewardsProgress expected = *profile.DailyRewardsProgress;
        bool firstWeek = true;
        if (c.lost) {
            expected.LastRewardTs = k_now - 86400; // as if the last reward had been yesterday
            // The purchased continue saves one loss and is spent by it. The day and the count of
            // continues survive, so the following continue still costs more.
            expected.ContinuePurchased = false;
            if (!c.continuePurchased) {
                expected.StreakContinues = 0;
                expected.LastDayRewarded = 0;
                // A streak lost without a continue also ends the first-week state, although the
                // profile may be only days old.
                firstWeek = false;
            }
        }
        EXPECT_EQ(ProfileResolver::RefreshDailyRewards(profile, k_now), expected) << c.lastReward;
        EXPECT_EQ(profile.IsInFirst7days, firstWeek) << c.lastReward;
    }
    ProfileData profile = FixtureProfile();
    // Reaching day 7 ends the first week as well, even though the streak is intact with a reward
    // given just now.
    profile.DailyRewardsProgress->LastDayRewarded = 7;
    profile.DailyRewardsProgress->LastRewardTs = k_now;
    ProfileResolver::RefreshDailyRewards(profile, k_now);
    EXPECT_FALSE(profile.IsInFirst7days);
}

// The device clock decides, not server time.
TEST_F(EnergyRulesTest, ReloadRewardedAds) {
    Run(&ProfileResolver::ReloadRewardedAds, {"before the reload time", "", nullptr, Result::OK, nullptr});
    // The time passed to the rule stays k_now; moving this clock alone is enough to trigger the
    // reload.
    m_deviceNow = *json::DateTime::Parse("2024-03-01T18:30:00.5Z");
    Run(&ProfileResolver::ReloadRewardedAds, {"at the reload time", "", nullptr, Result::OK, [](ProfileData& p) {
            // The next reload is one day later to the fraction of a second, and the allowance is
            // back at 3.
            p.RewardedAds->RewardedAdsReloadTime = *json::DateTime::Parse("2024-03-02T18:30:00.5Z");
            p.RewardedAds->RewardedAdsSeen = {{"accelerateEgg", 3}};
        }});
}

TEST_F(EnergyRulesTest, Tutorials) {
    // Names are appended without a check for duplicates, so the length of this list is not the
    // number of different tutorials.
    Run(&ProfileResolver::FinishTutorial, {"a name already there is listed again", R"("FeedTutorial")", nullptr,
                                           Result::NA, [](ProfileData& p) { p.FinishedNewTutorials->push_back("FeedTutorial"); }});
    const ProfileResolverResponse final = Run(
        &ProfileResolver::FinishTutorial, {"the final tutorial", R"("Tutorial_FinalTutorial")", nullptr, Result::NA,
                                           [](ProfileData& p) { p.FinishedNewTutorials->push_back("Tutorial_FinalTutorial"); }});
    ASSERT_EQ(final.es.size(), 1u);
    EXPECT_EQ(final.es[0].type, "Quirvelgames.Events.Application.ActionTriggeredEvent");
    EXPECT_EQ(final.es[0].value,
              R"({"Trigger":"backend","TriggerType":1,"ActionName":"complete.tutorial.Tutorial_FinalTutorial","Meta":""})");

    // Repeatable tutorials are kept apart, as a count per name; an unknown name starts at 1.
    Run(&ProfileResolver::FinishRepeatableTutorial, {"counted once more", R"("FeedTutorial")", nullptr, Result::NA,
                                                     [](ProfileData& p) { (*p.RepeatableTutorials)["FeedTutorial"] = 3; }});
    Run(&ProfileResolver::FinishRepeatableTutorial, {"a first time", R"("SquadTutorial")", nullptr, Result::NA,
                                                     [](ProfileData& p) { (*p.RepeatableTutorials)["SquadTutorial"] = 1; }});
    // Sets the flag alone; the list of finished tutorials is not filled in.
    Run(&ProfileResolver::FinishAllTutorials, {"all done", "", nullptr, Result::NA,
                                               [](ProfileData& p) { p.AllNewTutorialsFinished = true; }});
}

TEST_F(EnergyRulesTest, UpdateNewness) {
    // Item1 selects the area (1 missions, 2 titans) and Item2 is the new frequency value. The old
    // flag is overwritten, not combined: Daily is gone afterwards.
    Run(&ProfileResolver::UpdateNewness,
        {"the titan flags become exactly Weekly", R"({"Item1":2,"Item2":2})",
         [](ProfileData& p) { p.NewNewnessEventStruct->Titans.Event = Frequency::Daily; }, Result::OK,
         [](ProfileData& p) { p.NewNewnessEventStruct->Titans.Event = Frequency::Weekly; }});
    Run(&ProfileResolver::UpdateNewness, {"the mission flags cleared", R"({"Item1":1,"Item2":0})", nullptr, Result::OK,
                                          [](ProfileData& p) { p.NewNewnessEventStruct->Missions.Event = Frequency::None; }});
    // With area 0 nothing is written, whatever Item2 holds, and the answer is still OK. An area of
    // 3 throws.
    Run(&ProfileResolver::UpdateNewness, {"no area", R"({"Item1":0,"Item2":4})", nullptr, Result::OK, nullptr});
    ProfileData profile = FixtureProfile();
    EXPECT_THROW(Resolver().UpdateNewness(profile, R"({"Item1":3,"Item2":1})", k_now, ""), std::out_of_range);
}

} // namespace
} // namespace data
