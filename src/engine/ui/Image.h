#pragma once

#include <memory>

#include "engine/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

// The UI image: a sprite drawn over its object's rectangle, tinted by its
// colour, optionally only partly (filled) for bars and radial timers.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    const std::shared_ptr<Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }
    // Shown instead of the sprite while set (a button's sprite swap uses it),
    // leaving the sprite itself as it was.
    const std::shared_ptr<Sprite>& OverrideSprite() const { return m_overrideSprite; }
    void SetOverrideSprite(std::shared_ptr<Sprite> sprite) { m_overrideSprite = std::move(sprite); }
    // What is drawn: the override sprite, else the sprite.
    const std::shared_ptr<Sprite>& ActiveSprite() const { return m_overrideSprite ? m_overrideSprite : m_sprite; }

    Type GetType() const { return m_type; }
    void SetType(Type type) { m_type = type; }
    FillMethod GetFillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method) { m_fillMethod = method; }
    // 0..1 of the image shown when filled; clamped.
    float FillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);
    // Which edge or corner the fill starts from (0 = left / bottom / first corner).
    int FillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(int origin) { m_fillOrigin = origin; }
    bool FillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool clockwise) { m_fillClockwise = clockwise; }
    bool PreserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool preserve) { m_preserveAspect = preserve; }

    // Makes the rectangle the active sprite's size in pixels.
    void SetNativeSize();

    // Layout: prefers the active sprite's pixel size (nothing without a sprite).
    float MinWidth() const override { return 0.f; }
    float PreferredWidth() const override;
    float MinHeight() const override { return 0.f; }
    float PreferredHeight() const override;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }

private:
    std::shared_ptr<Sprite> m_sprite;
    std::shared_ptr<Sprite> m_overrideSprite;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    float m_fillAmount = 1.f;
    int m_fillOrigin = 0;
    bool m_fillClockwise = true;
    bool m_preserveAspect = false;
};

}  // namespace engine
