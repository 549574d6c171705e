#pragma once

#include <functional>
#include <memory>

#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "engine/effects/ParticleSystem.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace battle {

// One projectile of an attack: it flies in a straight line over
// k_attackDuration seconds, stepped by the fixed-rate steps, shows its impact
// where it lands and runs the hit handling there, then removes itself once
// its trail has no live particle. Never reused.
class ProjectileManager : public shell::BaseComponent {
public:
    // Impact when the projectile comes closer than this to its end, in world units.
    static constexpr float k_impactDistance = 0.2f;

    // Flies from where the projectile stands to `p_endPosition` (both less
    // `offset`) after `p_delay` seconds (0: the next frame); `p_onComplete`
    // runs at the impact, in that fixed step.
    void Throw(engine::Vector3 p_endPosition, float p_delay, std::function<void()> p_onComplete);

    engine::Ref<engine::ParticleSystem> m_particleSystem;
    engine::Ref<engine::ParticleSystem> m_particlesExplote;
    std::shared_ptr<const engine::ObjectTemplate> hit;
    std::shared_ptr<const engine::ObjectTemplate> flash;
    engine::Vector3 offset{0.f, 0.f, 1.5f};
    engine::Vector3 m_endPosition;
    engine::Vector3 m_startPosition;
    std::function<void()> m_onComplete;
    bool m_thrown = false;
    bool m_explote = false;
    float m_t = 0.f;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void FixedUpdate() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine ThrowAfterDelay(float delay);
    void Explode();
    engine::Routine WaitToDestroy();
    // Makes `effect` at `position` with no rotation and removes it after the
    // duration of its particle system (on its root, else on its first child).
    engine::GameObject& PlayEffect(const engine::ObjectTemplate& effect, engine::Vector3 position);
};

}  // namespace battle
