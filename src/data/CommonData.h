#pragma once

#include "board/rules/ElementType.h"
#include "json/Json.h"

#include <map>
#include <string>

namespace data {

// Fixed lookup tables that tie element words and creature names to artwork keys.
// The keys are a contract with the game's assets and keep the assets' own
// spellings (mixed "_Bubble"/"_bubble" endings, a few other family stems).
// Built once on first use, never changed.
class CommonData {
public:
    using ElementWordTable = std::map<std::string, board::ElementType, std::less<>>;
    using ElementNameTable = std::map<board::ElementType, std::string>;
    using ArtworkTable = std::map<std::string, std::string, std::less<>>;

    // Word to element: "Fire" .. "Shadow".
    static const ElementWordTable& ElementTypeAsString();
    // Element to word, with "Dark" for Shadow (the artwork's word).
    static const ElementNameTable& StringAsElementType();
    // Element to orb colour name: "red", "blue", "green", "yellow", "purple".
    static const ElementNameTable& ColorAsElementType();

    // Creature or minion name to skeleton asset key (100 creatures and 19 minion
    // kinds in five colours; the five colours of a minion share one key).
    static const ArtworkTable& AlienSkeletonDict();
    // The same table under the name the presentation uses for it.
    static const ArtworkTable& AlienSpineDict() { return AlienSkeletonDict(); }
    // Creature name to bubble sprite name (no minions).
    static const ArtworkTable& AlienBubbleDict();
    // Creature name to ultimate-cinematic asset key (no minions).
    static const ArtworkTable& AlienUltimateDict();

    // A deep copy made by writing the value as JSON and reading it back, so the copy
    // holds exactly what the wire form carries (members without a declaration are
    // left at their defaults).
    template <typename T>
    static T Clone(const T& value);
};

template <typename T>
T CommonData::Clone(const T& value) {
    T copy{};
    const auto result = json::Read(json::Write(value), copy);
    // Our own writer's output always reads back into the same type.
    (void)result;
    return copy;
}

} // namespace data
