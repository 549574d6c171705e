/*
 * Flies one projectile from launch to impact and cleans up after it. Throw records the path and
 * starts a delay; when that ends, m_thrown lets FixedUpdate move the object, and the first step
 * close enough to the end calls Explode. Explode shows the hit effect, runs the completion
 * callback and starts the wait that destroys the object once its trail is empty.
 */
#include "battle/view/ProjectileManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/view/BattleViewValues.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace battle {
namespace {

float Distance(engine::Vector3 a, engine::Vector3 b) {
    const engine::Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

engine::Vector3 Lerp(engine::Vector3 from, engine::Vector3 to, float t) { return from + (to - from) * t; }

}  // namespace

// The flight state is reset so that a copy made in mid-flight neither moves on its own nor runs
// the original's callback; it waits for its own Throw.
std::unique_ptr<engine::Component> ProjectileManager::Clone() const {
    auto copy = std::make_unique<ProjectileManager>(*this);
    copy->m_onComplete = nullptr;
    copy->m_thrown = false;
    copy->m_explote = false;
    copy->m_t = 0.f;
    return copy;
}

void ProjectileManager::Throw(engine::Vector3 p_endPosition, float p_delay, std::function<void()> p_onComplete) {
    m_startPosition = GetGameObject().Position() - offset;
    m_endPosition = p_endPosition - offset;
    m_onComplete = std::move(p_onComplete);
    StartCoroutine(ThrowAfterDelay(p_delay), "ThrowAfterDelay");
}

engine::Routine ProjectileManager::ThrowAfterDelay(float delay) {
    co_await engine::WaitForSeconds{delay};
    m_thrown = true;
    if (flash) {
        // No flight step has run yet, so the flash appears at the launch point without the offset.
        engine::GameObject& launch = PlayEffect(*flash, GetGameObject().Position());
        // Facing the way the projectile faces.
        launch.SetEulerAngles(GetGameObject().EulerAngles());
    }
}

void ProjectileManager::FixedUpdate() {
    if (!m_thrown) return;
    // m_t is the flown share of the path: with a duration of 0.5 s, a step of 0.02 s adds 0.04. It
    // may pass 1, hence the cap below.
    m_t += GetEngine().Clock().DeltaTime() / GameplayValue("ProjectileManager", "k_attackDuration", 0.f);
    const engine::Vector3 position = Lerp(m_startPosition, m_endPosition, std::min(m_t, 1.f));
    GetGameObject().SetPosition(position);
    // On a path 10 units long the impact comes just after m_t passes 0.98. m_explote keeps the
    // later steps, which still move the object to its end, from exploding again.
    if (Distance(position, m_endPosition) < k_impactDistance && !m_explote) {
        m_explote = true;
        Explode();
    }
}

void ProjectileManager::Explode() {
    if (hit) PlayEffect(*hit, m_endPosition);
    if (m_onComplete) m_onComplete();
    // The hit handling may have destroyed the projectile already.
    if (!IsDestroyPending()) StartCoroutine(WaitToDestroy(), "WaitToDestroy");
}

engine::Routine ProjectileManager::WaitToDestroy() {
    engine::Engine& engine = GetEngine();
    // The object of m_particlesExplote goes at once, while the trail is left to fade out.
    if (engine::ParticleSystem* part = m_particlesExplote.Get()) engine.Destroy(&part->GetGameObject());
    while (true) {
        co_await engine::WaitForEndOfFrame{};
        const engine::ParticleSystem* trail = m_particleSystem.Get();
        if (trail == nullptr || trail->ParticleCount() == 0) {
            engine.Destroy(&GetGameObject());
            co_return;
        }
    }
}

engine::GameObject& ProjectileManager::PlayEffect(const engine::ObjectTemplate& effect, engine::Vector3 position) {
    engine::Engine& engine = GetEngine();
    engine::GameObject& made = engine.Instantiate(effect);
    made.SetPosition(position);
    made.SetEulerAngles(engine::Vector3{0.f, 0.f, 0.f});
    const engine::ParticleSystem* particles = made.GetComponent<engine::ParticleSystem>();
    if (particles == nullptr && made.ChildCount() > 0) {
        particles = made.Child(0)->GetComponent<engine::ParticleSystem>();
    }
    // An effect without a particle system on its root or first child gets a delay of 0.
    engine.Destroy(&made, particles != nullptr ? particles->Duration() : 0.f);
    return made;
}

void ProjectileManager::RemapReferences(const engine::CloneMap& map) {
    m_particleSystem = map.Remap(m_particleSystem);
    m_particlesExplote = map.Remap(m_particlesExplote);
}

void ProjectileManager::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_particleSystem);
    fields.Reference(m_particlesExplote);
}

}  // namespace battle
