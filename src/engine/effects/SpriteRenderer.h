#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Rect.h"
#include "engine/Sprite.h"
#include "engine/effects/SpriteMaskInteraction.h"
#include "engine/tween/Color.h"
#include "engine/tween/IColorTarget.h"

namespace engine {

// A headless world-space sprite: what it shows, how it is sorted, and the
// area it covers. Sprites are taken at k_pixelsPerUnit pixels per world unit
// with their pivot at the centre.
class SpriteRenderer : public Component, public IColorTarget {
public:
    static constexpr float k_pixelsPerUnit = 100.f;

    const std::shared_ptr<Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }

    Color GetColor() const override { return m_color; }
    void SetColor(Color color) override { m_color = color; }

    bool FlipX() const { return m_flipX; }
    void SetFlipX(bool flip) { m_flipX = flip; }
    bool FlipY() const { return m_flipY; }
    void SetFlipY(bool flip) { m_flipY = flip; }

    // Drawn by layer, then by order within the layer (higher on top).
    const std::string& SortingLayerName() const { return m_sortingLayerName; }
    void SetSortingLayerName(std::string name) { m_sortingLayerName = std::move(name); }
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    SpriteMaskInteraction MaskInteraction() const { return m_maskInteraction; }
    void SetMaskInteraction(SpriteMaskInteraction interaction) { m_maskInteraction = interaction; }

    // The world-space box around the transformed sprite (rotation widens it;
    // flipping does not move a centred sprite). Without a sprite: an empty
    // box at the object's position.
    Rect Bounds() const { return SpriteBounds(GetGameObject(), m_sprite.get()); }
    // The same box for any sprite placed on `object` (null: the empty box).
    static Rect SpriteBounds(const GameObject& object, const Sprite* sprite);

    std::unique_ptr<Component> Clone() const override { return std::make_unique<SpriteRenderer>(*this); }

private:
    std::shared_ptr<Sprite> m_sprite;
    Color m_color;
    bool m_flipX = false;
    bool m_flipY = false;
    std::string m_sortingLayerName = "Default";
    int m_sortingOrder = 0;
    SpriteMaskInteraction m_maskInteraction = SpriteMaskInteraction::None;
};

}  // namespace engine
