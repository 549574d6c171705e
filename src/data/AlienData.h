#pragma once

#include "json/Json.h"

#include <optional>
#include <string>

namespace data {

// One creature entry put into a battle: an enemy of a level or a member of the
// player's squad. Travels inside the profile's current level, so members the server
// may leave null stay null (optional) and the profile's checksum form is kept.
struct AlienData {
    std::optional<std::string> Name; // species name
    bool DropsAnEgg = false; // enemy side only
    int StartDamage = 0; // damage already taken when the battle starts
    int OrbsToDrop = 0; // essences the enemy drops
    int Level = 0; // 0-based
    int DadudErivi = 0; // bonus coins
    int Every = 0; // enemy attack cooldown in turns
    float Cabronity = 0.0f;
    std::optional<std::string> Orbs;
    std::optional<std::string> Eggs;
    // Overrides of the creature's stats at its level: stat name to value as text.
    std::optional<json::OrderedMap<std::string, std::string>> Stats;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Name", &AlienData::Name),
            json::Member("DropsAnEgg", &AlienData::DropsAnEgg),
            json::Member("StartDamage", &AlienData::StartDamage),
            json::Member("OrbsToDrop", &AlienData::OrbsToDrop),
            json::Member("Level", &AlienData::Level),
            json::Member("DadudErivi", &AlienData::DadudErivi),
            json::Member("Every", &AlienData::Every),
            json::Member("Cabronity", &AlienData::Cabronity),
            json::Member("Orbs", &AlienData::Orbs),
            json::Member("Eggs", &AlienData::Eggs),
            json::Member("Stats", &AlienData::Stats),
        };
    }

    bool operator==(const AlienData&) const = default;
};

} // namespace data
