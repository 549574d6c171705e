#include "data/RewardedAds.h"

#include "data/GameParameters.h"
#include "data/ProfileHelpers.h"
#include "data/TablesError.h"

#include <cmath>
#include <cstdint>

namespace data {
namespace {

constexpr double k_millisecondsPerHour = 3'600'000.0;
// Ten thousand years: anything longer leaves the calendar anyway.
constexpr double k_maxPeriodMilliseconds = 10'000.0 * 366.0 * 24.0 * k_millisecondsPerHour;

} // namespace

RewardedAds RewardedAds::Create(const json::DateTime& nowUtc, const GameParameters& gameplay) {
    const float hours = gameplay.GetFloat("k_RewardedAdsReloadPeriod");
    // Hours are added to the nearest whole millisecond, halves away from zero, as the
    // server's calendar adds them.
    const double milliseconds = static_cast<double>(hours) * k_millisecondsPerHour;
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > k_maxPeriodMilliseconds)
        throw TablesError("Gameplay parameter k_RewardedAdsReloadPeriod is out of range");

    const float maxAds = ProfileHelpers::GetMaxAdsPerType("accelerateEgg", gameplay);
    if (!std::isfinite(maxAds) || maxAds >= 2147483648.0f || maxAds < -2147483648.0f)
        throw TablesError("Gameplay parameter k_MaxAccelerateEggRewardedAdsPerPeriod does not fit a whole number");

    RewardedAds ads;
    const auto wholeMilliseconds = static_cast<std::int64_t>(milliseconds + (milliseconds >= 0.0 ? 0.5 : -0.5));
    ads.RewardedAdsReloadTime = nowUtc.AddTicks(wholeMilliseconds * json::DateTime::k_ticksPerMillisecond);
    ads.RewardedAdsSeen.insert_or_assign("accelerateEgg", static_cast<int>(maxAds));
    return ads;
}

} // namespace data
