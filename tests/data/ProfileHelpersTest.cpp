/*
 * Checks the small text rules that turn table entries into amounts, and the allowance of rewarded
 * ads built from tuning values and a clock. Chance and time are supplied by the tests: FixedDraw
 * stands in for the random source and a fixed clock for the device, so results can be stated
 * exactly. The number of draws is checked as well as the result, because an extra or missing draw
 * would shift the draws that follow it in a shared sequence.
 */
#include "data/ProfileHelpers.h"

#include "data/GameParameters.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/RandomSource.h"
#include "data/RewardedAds.h"
#include "data/TablesError.h"
#include "json/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace data {
namespace {

// Answers the same draw every time and counts the draws.
class FixedDraw final : public RandomSource {
public:
    explicit FixedDraw(double value) : m_value(value) {}
    double NextDouble() override {
        ++draws;
        return m_value;
    }
    int draws = 0;

private:
    double m_value;
};

TEST(ProfileHelpers, ResolveRandomAddsTheWholePartOfOneDraw) {
    struct Case {
        std::string_view text;
        double draw;
        int expected;
    };
    // The amount is the first number plus the floor of draw times the second. "5+3" at 0.99 gives
    // 5 + floor(2.97) = 7, and "-5+10" at 0.25 gives -5 + floor(2.5) = -3.
    const Case cases[] = {
        {"5", 0.99, 5},
        {"5+3", 0.0, 5},
        {"5+3", 0.5, 6},
        {"5+3", 0.99, 7},
        {" 10 + 4 ", 0.5, 12},
        {"-5+10", 0.25, -3},
        {"5+-3", 0.5, 3},                         // floor(-1.5) is -2
        {"2147483647+2", 0.75, -2147483647 - 1},  // wraps as 32-bit arithmetic does
    };
    for (const Case& c : cases) {
        FixedDraw random(c.draw);
        EXPECT_EQ(ProfileHelpers::ResolveRandom(c.text, random), c.expected) << c.text << " at " << c.draw;
        // One draw is used even for a plain "5", where it cannot change the result.
        EXPECT_EQ(random.draws, 1) << c.text;
    }
}

TEST(ProfileHelpers, ResolvePercentageDrawsOnlyForAChance) {
    struct Case {
        std::string_view text;
        double draw;
        int expected;
        int draws;
    };
    // A chance succeeds when the draw is strictly below it: for "30%", 0.29 gives 1 and 0.3 gives
    // 0. That is also why "0%" fails at a draw of 0.0. A text without a percent sign is taken as
    // the amount itself and uses no draw.
    const Case cases[] = {
        {"30%", 0.29, 1, 1}, {"30%", 0.3, 0, 1}, {"0%", 0.0, 0, 1},  {"100%", 0.999, 1, 1},
        {" 30% ", 0.29, 1, 1}, {"7", 0.0, 7, 0}, {"-2", 0.5, -2, 0},
    };
    for (const Case& c : cases) {
        FixedDraw random(c.draw);
        EXPECT_EQ(ProfileHelpers::ResolvePercentage(c.text, random), c.expected) << c.text << " at " << c.draw;
        EXPECT_EQ(random.draws, c.draws) << c.text;
    }
}

// A malformed amount in the tables raises TablesError naming the text, before any draw,
// so the rule that asked fails instead of granting a made-up amount.
TEST(ProfileHelpers, TextThatIsNotARuleIsAnError) {
    struct Case {
        bool percentage;
        std::string_view text;
    };
    // Each rule refuses the other's form: "30%" is no amount for ResolveRandom, and "5+3" is no
    // chance for ResolvePercentage. 99999999999 is well formed but too large for a 32-bit int.
    const Case cases[] = {
        {false, ""},    {false, "abc"}, {false, "5+"},   {false, "+5"},   {false, "5+3+2"},
        {false, "5.5"}, {false, "99999999999"},          {false, "30%"},  {true, ""},
        {true, "%"},    {true, "abc%"}, {true, "30%%"},  {true, "12.5%"}, {true, "5+3"},
    };
    for (const Case& c : cases) {
        FixedDraw random(0.5);
        // The message has to be examined, so the exception is caught by hand rather than with
        // EXPECT_THROW.
        try {
            c.percentage ? ProfileHelpers::ResolvePercentage(c.text, random)
                         : ProfileHelpers::ResolveRandom(c.text, random);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no error for \"" << c.text << "\"";
        } catch (const TablesError& error) {
            // The quotes are part of the search, so the text must be named exactly and not merely
            // occur inside a longer one.
            EXPECT_NE(std::string(error.what()).find("\"" + std::string(c.text) + "\""), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(random.draws, 0) << c.text;
    }
}

TEST(ProfileHelpers, MaxAdsPerTypeIsTheTuningValueForEggAcceleration) {
    GameParameters gameplay;
    // The tuning value is not set yet, which is an error for egg acceleration. Other types do not
    // need it and get 0, as the next line shows.
    EXPECT_THROW(ProfileHelpers::GetMaxAdsPerType("accelerateEgg", gameplay), TablesError);
    EXPECT_EQ(ProfileHelpers::GetMaxAdsPerType("revive", gameplay), 0.0f);
    gameplay.SetFloat("k_MaxAccelerateEggRewardedAdsPerPeriod", 3.7f);
    // The value comes back with its fraction; it is RewardedAds::Create that cuts it to a whole
    // count.
    EXPECT_EQ(ProfileHelpers::GetMaxAdsPerType("accelerateEgg", gameplay), 3.7f);
    // The type name is matched with its letter case, so this spelling counts as another type.
    EXPECT_EQ(ProfileHelpers::GetMaxAdsPerType("AccelerateEgg", gameplay), 0.0f);
}

TEST(RewardedAds, NewAllowanceRenewsAfterThePeriodFromTheInjectedClock) {
    struct Case {
        float periodHours;
        float maxAds;
        std::string_view json;
    };
    // The device clock reads 2024-03-01T12:00:00.250Z.
    const Case cases[] = {
        {24.0f, 3.7f, R"({"RewardedAdsReloadTime":"2024-03-02T12:00:00.25Z","RewardedAdsSeen":{"accelerateEgg":3}})"},
        {1.5f, 2.0f, R"({"RewardedAdsReloadTime":"2024-03-01T13:30:00.25Z","RewardedAdsSeen":{"accelerateEgg":2}})"},
        // 0.1f hours is 360000.005 ms: kept to the whole millisecond.
        {0.1f, 0.0f, R"({"RewardedAdsReloadTime":"2024-03-01T12:06:00.25Z","RewardedAdsSeen":{"accelerateEgg":0}})"},
    };
    // The holder is a single shared object, so it is reset before and after the cases to keep this
    // clock away from other tests.
    PlayerProgressController& holder = PlayerProgressController::Instance();
    holder.Reset();
    holder.SetDeviceClock([] { return std::int64_t{1'709'294'400'250}; });
    for (const Case& c : cases) {
        GameParameters gameplay;
        gameplay.SetFloat("k_RewardedAdsReloadPeriod", c.periodHours);
        gameplay.SetFloat("k_MaxAccelerateEggRewardedAdsPerPeriod", c.maxAds);
        // The reload time is the clock plus the period: 1.5 hours after 12:00 is 13:30, with the
        // quarter second kept. The ad count drops its fraction, so 3.7 allows 3.
        EXPECT_EQ(json::Write(RewardedAds::Create(holder.DeviceUtcNow(), gameplay)), c.json) << c.periodHours;
    }
    holder.Reset();
}

TEST(RewardedAds, BadTuningValuesAreErrors) {
    const json::DateTime now = json::DateTime::FromUnixSeconds(1'709'294'400);
    GameParameters gameplay;
    gameplay.SetFloat("k_MaxAccelerateEggRewardedAdsPerPeriod", 3.0f);
    EXPECT_THROW(RewardedAds::Create(now, gameplay), TablesError); // no reload period
    gameplay.SetFloat("k_RewardedAdsReloadPeriod", 1e30f);
    EXPECT_THROW(RewardedAds::Create(now, gameplay), TablesError);
    // A good period is put back first, so that the next error can come only from the ad count,
    // which at 1e10 is beyond a 32-bit int.
    gameplay.SetFloat("k_RewardedAdsReloadPeriod", 24.0f);
    gameplay.SetFloat("k_MaxAccelerateEggRewardedAdsPerPeriod", 1e10f);
    EXPECT_THROW(RewardedAds::Create(now, gameplay), TablesError);
}

TEST(RewardedAds, AReadAllowanceStartsEmpty) {
    ProfileData profile;
    ASSERT_TRUE(json::Read(R"({"RewardedAds":{}})", profile));
    // Stops the test before an absent value would be dereferenced. The allowance comes from the
    // reader here, not from Create, so no clock or tuning value takes part.
    ASSERT_TRUE(profile.RewardedAds.has_value());
    EXPECT_EQ(json::Write(*profile.RewardedAds),
              R"({"RewardedAdsReloadTime":"0001-01-01T00:00:00","RewardedAdsSeen":{}})");
}

} // namespace
} // namespace data
