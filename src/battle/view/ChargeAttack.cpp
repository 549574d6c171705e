/*
 * Tints a glow, fades it in, pulses it in a coroutine and turns it off again. ShowGlow and
 * HideGlow talk to the running Pulse only through m_active: one sets it and starts the routine,
 * the other clears it, and Pulse does the clearing up itself when it next looks. The colour is set
 * with alpha 0, so the fades are what make the glows visible.
 */
#include "battle/view/ChargeAttack.h"

#include <utility>

#include "battle/view/BattleViewValues.h"
#include "battle/view/ElementList.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"

namespace battle {

// The clone starts inactive even when its source is glowing, because no ShowGlow has started a
// pulse for it. Its references still name the source's objects until RemapReferences runs.
std::unique_ptr<engine::Component> ChargeAttack::Clone() const {
    auto copy = std::make_unique<ChargeAttack>(*this);
    copy->m_active = false;
    return copy;
}

// The channels are not clamped here: white with a brightness of 0.25 gives 1.25 in each.
engine::Color ChargeAttack::GlowColor() const {
    return {m_color.r + m_brightness, m_color.g + m_brightness, m_color.b + m_brightness, 0.f};
}

void ChargeAttack::SetGlowColor(engine::Color color, board::ElementType type) {
    m_color = color;
    if (engine::Image* glow = m_glow.Get()) glow->SetColor(GlowColor());
    if (engine::Image* front = m_frontGlow.Get()) {
        front->SetSprite(ElementAsset(m_sprites, type, "ChargeAttack", "front-glow sprite"));
        front->SetColor(GlowColor());
    }
}

void ChargeAttack::ShowGlow() {
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    const float time = GameplayValue("ChargeAttack", "k_TimeBetweenOrbsAbsorbAndAttack", 0.f);
    if (engine::Image* glow = m_glow.Get()) tweens.Fade(*glow, m_glowIntensity, time).SetEase(engine::Ease::Linear);
    if (engine::Image* front = m_frontGlow.Get()) {
        tweens.Fade(*front, m_frontGlowIntensity, time).SetEase(engine::Ease::Linear);
    }
    if (engine::Image* flare = m_flare.Get()) {
        tweens.Scale(flare->GetGameObject(), 1.f, time).SetEase(engine::Ease::Linear);
    }
    if (engine::ParticleSystem* particles = m_particles.Get()) particles->GetGameObject().SetActive(true);
    // Set before the routine starts, because Pulse tests the flag first and would otherwise turn
    // the glow off and end.
    m_active = true;
    StartCoroutine(Pulse(), "Pulse");
}

engine::Routine ChargeAttack::Pulse() {
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    while (true) {
        // Tested once per cycle: with m_pulseSpeed at 1, a HideGlow 0.3 s into a cycle takes
        // effect at 1.0 s.
        if (!m_active) {
            Disable();
            co_return;
        }
        const float half = m_pulseSpeed * 0.5f;
        const float flareTime = GameplayValue("ChargeAttack", "k_TimeBetweenOrbsAbsorbAndAttack", 0.f);
        if (engine::Image* glow = m_glow.Get()) tweens.Fade(*glow, 1.f, half);
        if (engine::Image* flare = m_flare.Get()) {
            tweens.Scale(flare->GetGameObject(), 1.3f, flareTime).SetEase(engine::Ease::Linear);
        }
        co_await engine::WaitForSeconds{half};
        if (engine::Image* glow = m_glow.Get()) tweens.Fade(*glow, m_glowIntensity, half);
        if (engine::Image* flare = m_flare.Get()) {
            tweens.Scale(flare->GetGameObject(), 1.f, flareTime).SetEase(engine::Ease::Linear);
        }
        co_await engine::WaitForSeconds{half};
    }
}

void ChargeAttack::Disable() {
    // A fade of the pulse may end in this very frame, after this routine has
    // run: it would light the glow again, so the glows' tweens go first.
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    if (engine::Image* flare = m_flare.Get()) {
        // The flare's tweens go before its scale is zeroed, or a running one would make it grow
        // again.
        tweens.KillAll(flare->GetGameObject());
        flare->GetGameObject().SetLocalScale(engine::Vector3{0.f, 0.f, 0.f});
    }
    for (engine::Image* glow : {m_glow.Get(), m_frontGlow.Get()}) {
        if (glow == nullptr) continue;
        tweens.KillAll(*glow);
        glow->SetColor(GlowColor());
    }
    if (engine::ParticleSystem* particles = m_particles.Get()) particles->GetGameObject().SetActive(false);
}

void ChargeAttack::RemapReferences(const engine::CloneMap& map) {
    m_glow = map.Remap(m_glow);
    m_flare = map.Remap(m_flare);
    m_frontGlow = map.Remap(m_frontGlow);
    m_particles = map.Remap(m_particles);
}

void ChargeAttack::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_glow);
    fields.Reference(m_flare);
    fields.Reference(m_frontGlow);
    fields.Reference(m_particles);
    fields.List(m_sprites);
}

}  // namespace battle
