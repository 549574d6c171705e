#pragma once

#include "json/Json.h"

#include <cstdint>

namespace data {

// A regenerating counter of the profile (energy, titan life, free chests): the count
// and the server time, in whole Unix seconds, from which its regeneration is measured.
struct GameProperty {
    std::int64_t ts = 0;
    std::int64_t value = 0;

    GameProperty() = default;
    GameProperty(std::int64_t tsValue, std::int64_t valueValue) : ts(tsValue), value(valueValue) {}

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("ts", &GameProperty::ts), json::Member("value", &GameProperty::value)};
    }

    bool operator==(const GameProperty&) const = default;
};

} // namespace data
