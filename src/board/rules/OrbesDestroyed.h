#pragma once

#include "board/rules/ElementType.h"
#include "json/Json.h"

namespace board {

// The match's destroyed-orb counters, read once into the end-of-match result. Each map
// counts by element in the order elements first occur; an absent element counts 0. In
// JSON each map is an object keyed by element names.
struct OrbesDestroyed {
    json::OrderedMap<ElementType, int> totalOrbesDestroyed; // every removed cell, special cells included
    json::OrderedMap<ElementType, int> totalMatchesFour;    // matches of exactly four
    json::OrderedMap<ElementType, int> totalMatchesFive;    // matches of five or more

    bool operator==(const OrbesDestroyed&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("totalOrbesDestroyed", &OrbesDestroyed::totalOrbesDestroyed),
            json::Member("totalMatchesFour", &OrbesDestroyed::totalMatchesFour),
            json::Member("totalMatchesFive", &OrbesDestroyed::totalMatchesFive),
        };
    }
};

} // namespace board
