#pragma once

#include <cstdint>
#include <string_view>

#include "engine/draw/DrawList.h"
#include "engine/tween/Color.h"

namespace engine {

// The one rule that turns a sprite name into placeholder art until real art
// exists. The name is read case-insensitively:
//
// 1. A name with "orb", "creature", "essence" or "skeleton" in it and an element
//    word ("fire", "water", "plant", "light", "shadow"; the first one found, in
//    that order) takes the element's colour:
//      fire (230, 80, 50)   water (50, 120, 230)   plant (70, 180, 70)
//      light (240, 210, 60) shadow (130, 70, 170)
// 2. Any other name takes a colour from its FNV-1a 32-bit hash h (over the
//    name's bytes as given): red, green and blue are 48 + byte * 160 / 255
//    (integer division) of the bytes h & 0xFF, (h >> 8) & 0xFF, (h >> 16) & 0xFF.
// 3. The shape: an orb name of a special kind is a horizontal bar
//    ("horizontal"), a vertical bar ("vertical"), a cross ("cross"), a star
//    ("bomb"), a ring ("highlight"); any other orb is an ellipse; an essence
//    a diamond; everything else a rectangle.
// 4. No sprite at all: a plain rectangle in white.
// The image's own colour (and alpha) multiplies the result.
struct PlaceholderArt {
    Color color;
    PlaceholderShape shape = PlaceholderShape::Rectangle;

    static PlaceholderArt ForName(std::string_view spriteName);
    static std::uint32_t Fnv1a(std::string_view text);
    // The element colour when `word` names an element; alpha 0 when it names none.
    static Color ElementColor(std::string_view word);
};

}  // namespace engine
