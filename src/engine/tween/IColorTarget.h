#pragma once

#include "engine/tween/Color.h"

namespace engine {

// Anything with a colour that fades and colour tweens can drive: images,
// labels, sprites. Implemented by components, so that a tween can hold the
// target weakly (`Ref<IColorTarget>`).
class IColorTarget {
public:
    virtual ~IColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

}  // namespace engine
