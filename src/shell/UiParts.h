#pragma once

#include <string>
#include <string_view>

#include "engine/Vector.h"

#include "engine/tween/Color.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

namespace shell {

// Pieces the scene builders lay out their screens with, in canvas units of the
// 1080 x 1920 reference screen (y up, positions from the parent's centre).
class UiParts {
public:
    // A child with a rectangle of `size` centred `position` from the parent's centre.
    static engine::GameObject& Child(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                     engine::Vector2 size);
    // A centred label that lets touches through to what lies below it.
    static engine::Label& AddLabel(engine::GameObject& object, std::string_view text, float fontSize);
    // A button of one colour with a centred label "Text" filling it.
    static engine::Button& AddTextButton(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                         engine::Vector2 size, engine::Color color, std::string_view text,
                                         float fontSize);
    // A popup's root filling `parent`: its own canvas drawn at `sortingOrder` above the
    // others, hit-tested, its "#" labels translated when it starts, and a full-screen
    // shade of `shade` that takes every touch meant for what lies below (no shade, and no
    // touch taken, when its alpha is 0).
    static engine::GameObject& Overlay(engine::GameObject& parent, std::string name, int sortingOrder,
                                       engine::Color shade);
};

}  // namespace shell
