#pragma once

#include "json/Json.h"

#include <string>

namespace data {

struct GameParameters;

// The profile's rewarded-advert allowance: how many adverts of each kind the player may
// still watch in the current period, and when the period renews. A record read from a
// profile starts empty (no kinds, minimum date); a new allowance comes from Create.
struct RewardedAds {
    json::DateTime RewardedAdsReloadTime;                // UTC
    json::OrderedMap<std::string, int> RewardedAdsSeen;  // advert kind ("accelerateEgg") to remaining count

    // A fresh allowance at `nowUtc` (the device's UTC time): renewed
    // k_RewardedAdsReloadPeriod hours later (fractions allowed, kept to the millisecond)
    // with the full count of every kind. Throws TablesError when a tuning value is
    // missing or does not fit.
    static RewardedAds Create(const json::DateTime& nowUtc, const GameParameters& gameplay);

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("RewardedAdsReloadTime", &RewardedAds::RewardedAdsReloadTime),
            json::Member("RewardedAdsSeen", &RewardedAds::RewardedAdsSeen),
        };
    }

    bool operator==(const RewardedAds&) const = default;
};

} // namespace data
