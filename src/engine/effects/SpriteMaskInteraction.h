#pragma once

namespace engine {

// How a renderer draws against sprite masks.
enum class SpriteMaskInteraction {
    None,
    VisibleInsideMask,
    VisibleOutsideMask,
};

}  // namespace engine
