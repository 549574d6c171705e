#pragma once

#include <string>
#include <string_view>

#include "engine/Vector.h"

namespace engine {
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
};

}  // namespace shell
