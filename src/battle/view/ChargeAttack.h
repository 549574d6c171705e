#pragma once

#include <memory>
#include <vector>

#include "board/rules/ElementType.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/tween/Color.h"
#include "engine/ui/Image.h"
#include "shell/BaseComponent.h"

namespace battle {

// The glow that pulses around a creature's collect point between the
// absorption of its orbs and its attack.
class ChargeAttack : public shell::BaseComponent {
public:
    // The element's colour and front-glow sprite (none for an element outside
    // the sprite list); both glows keep opacity 0 until shown.
    void SetGlowColor(engine::Color color, board::ElementType type);
    // Fades the glows in over k_TimeBetweenOrbsAbsorbAndAttack, shows the
    // particles and pulses until HideGlow. A second call while a pulse runs
    // starts a second pulse beside it.
    void ShowGlow();
    // The pulse finishes the cycle it is in, then turns the glow off.
    void HideGlow() { m_active = false; }

    // Added to each colour channel of the glows.
    float m_brightness = 0.25f;
    // Back-glow opacity when shown and at the pulse's low point.
    float m_glowIntensity = 0.7f;
    float m_frontGlowIntensity = 0.5f;
    // Seconds of one pulse cycle.
    float m_pulseSpeed = 1.0f;
    engine::Ref<engine::Image> m_glow;
    engine::Ref<engine::Image> m_flare;
    engine::Ref<engine::Image> m_frontGlow;
    engine::Ref<engine::ParticleSystem> m_particles;
    std::vector<std::shared_ptr<engine::Sprite>> m_sprites;
    engine::Color m_color = engine::Color::White();
    bool m_active = false;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void OnEnable() override { Disable(); }
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine Pulse();
    // Flare at scale 0, both glows clear in the last colour, particles hidden.
    void Disable();
    engine::Color GlowColor() const;
};

}  // namespace battle
