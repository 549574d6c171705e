#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Rect.h"
#include "engine/Sprite.h"

namespace engine {

// A world-space mask: renderers set to show only inside masks (sprite
// renderers, particle systems) draw only where some active mask covers them.
// It covers its sprite's area, taken as SpriteRenderer takes it
// (k_pixelsPerUnit, centred pivot), under its object's transform; a rotated
// mask covers the axis-aligned box around it. It draws nothing itself and is
// not hit by touches.
class SpriteMask : public Component {
public:
    const std::shared_ptr<Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }

    // World units. Without a sprite: an empty box at the object's position,
    // which reveals nothing.
    Rect Bounds() const;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<SpriteMask>(*this); }

private:
    std::shared_ptr<Sprite> m_sprite;
};

}  // namespace engine
