/*
 * Derives a colour and a shape from a name with substring tests and a hash, so the same name gives
 * the same art on every call. ForName and ElementColor share one element table, but the first
 * looks for the words anywhere in the name and the second needs the whole word to match.
 */
#include "engine/draw/PlaceholderArt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace engine {

namespace {

struct ElementEntry {
    std::string_view word;
    int r, g, b;
};

// The order matters to ForName, which stops at the first hit: "orb_light_fire" is coloured as
// fire.
constexpr std::array<ElementEntry, 5> k_elements{{
    {"fire", 230, 80, 50},
    {"water", 50, 120, 230},
    {"plant", 70, 180, 70},
    {"light", 240, 210, 60},
    {"shadow", 130, 70, 170},
}};

Color FromBytes(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1.f}; }

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which plain char can hold for non-ASCII bytes.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

std::uint32_t PlaceholderArt::Fnv1a(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        // The product wraps modulo 2^32, as the hash expects; unsigned arithmetic makes that well
        // defined.
        hash *= 16777619u;
    }
    return hash;
}

Color PlaceholderArt::ElementColor(std::string_view word) {
    const std::string lower = Lower(word);
    for (const ElementEntry& element : k_elements) {
        if (lower == element.word) {
            return FromBytes(element.r, element.g, element.b);
        }
    }
    return Color::Clear();
}

PlaceholderArt PlaceholderArt::ForName(std::string_view spriteName) {
    PlaceholderArt art;
    const std::string name = Lower(spriteName);
    const bool orb = Has(name, "orb");
    const bool essence = Has(name, "essence");
    bool coloured = false;
    if (orb || essence || Has(name, "creature") || Has(name, "skeleton")) {
        for (const ElementEntry& element : k_elements) {
            if (Has(name, element.word)) {
                art.color = FromBytes(element.r, element.g, element.b);
                coloured = true;
                break;
            }
        }
    }
    if (!coloured) {
        // Hashes the name as given, not the lowered copy, so "Hero" and "hero" share a shape but
        // usually not a colour.
        const std::uint32_t hash = Fnv1a(spriteName);
        // Maps a byte into 48 to 208, away from black and white: 0 gives 48, 128 gives 48 + 80 =
        // 128, and 255 gives 208.
        const auto channel = [hash](int shift) { return 48 + static_cast<int>((hash >> shift) & 0xFFu) * 160 / 255; };
        art.color = FromBytes(channel(0), channel(8), channel(16));
    }
    // The first matching word wins, so an orb named with both "cross" and "bomb" is a cross. A
    // name with both "orb" and "essence" takes its shape from this branch.
    if (orb) {
        if (Has(name, "horizontal")) {
            art.shape = PlaceholderShape::HorizontalBar;
        } else if (Has(name, "vertical")) {
            art.shape = PlaceholderShape::VerticalBar;
        } else if (Has(name, "cross")) {
            art.shape = PlaceholderShape::Cross;
        } else if (Has(name, "bomb")) {
            art.shape = PlaceholderShape::Star;
        } else if (Has(name, "highlight")) {
            art.shape = PlaceholderShape::Ring;
        } else {
            art.shape = PlaceholderShape::Ellipse;
        }
    } else if (essence) {
        art.shape = PlaceholderShape::Diamond;
    }
    return art;
}

}  // namespace engine
