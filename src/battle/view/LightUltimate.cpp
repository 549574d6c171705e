/*
 * Plays the light effect each time its object is enabled: hides the rays, shuffles them, then runs
 * two independent coroutines, one showing rays and one making the targets flinch. They share the
 * ray interval, so changing m_timeBetweenRays alters the spacing of the flinches too.
 */
#include "battle/view/LightUltimate.h"

#include "battle/view/GameAlienController.h"
#include "battle/view/UltimateManager.h"
#include "battle/view/UltimateShuffle.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"

namespace battle {

std::unique_ptr<engine::Component> LightUltimate::Clone() const { return std::make_unique<LightUltimate>(*this); }

// A clone starts as a plain member copy, so its references are passed through the map to lead to
// the cloned objects.
void LightUltimate::RemapReferences(const engine::CloneMap& map) {
    for (auto& ray : m_rays) ray = map.Remap(ray);
    m_manager = map.Remap(m_manager);
}

void LightUltimate::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.List(m_rays);
    fields.Reference(m_manager);
}

void LightUltimate::OnEnable() {
    // The same rays serve every use of the effect, so they are hidden, never
    // removed; a use cut short by the effect hiding leaves none showing.
    for (const auto& ray : m_rays) {
        if (engine::GameObject* object = ray.Get()) object->SetActive(false);
    }
    ShuffleUltimateParts(m_rays, engine::TweenManager::Of(GetEngine()).Random());
    StartCoroutine(ShowRays());
    StartCoroutine(HitTargets());
}

engine::Routine LightUltimate::ShowRays() {
    // A copy of the list, so that a shuffle by a later OnEnable cannot disturb the order while
    // this loop is suspended.
    const std::vector<engine::Ref<engine::GameObject>> rays = m_rays;
    for (const auto& ray : rays) {
        if (engine::GameObject* object = ray.Get()) {
            const float lift = engine::TweenManager::Of(GetEngine()).Random().Range(minYOffset, maxYOffset);
            const engine::Vector3 at = object->Position();
            object->SetPosition({at.x, at.y + lift, 0.f});
            object->SetActive(true);
            // Hiding runs as its own routine, so rays overlap: at the default 0.25 s interval and
            // 1.5 s of display, the first ray goes out about when the seventh appears. An empty
            // slot shows nothing but still takes its interval.
            StartCoroutine(HideRayLater(ray));
        }
        co_await engine::WaitForSeconds{m_timeBetweenRays};
    }
}

engine::Routine LightUltimate::HideRayLater(engine::Ref<engine::GameObject> ray) {
    co_await engine::WaitForSeconds{k_rayShowSeconds};
    if (engine::GameObject* object = ray.Get()) object->SetActive(false);
}

engine::Routine LightUltimate::HitTargets() {
    const UltimateManager* manager = m_manager.Get();
    co_await engine::WaitForSeconds{manager != nullptr ? manager->m_timeToApplyDamage : 0.f};
    // With the default interval this is 0.25 * 3 * 0.5 = 0.375 s, so the flinches come at 0, 0.375
    // and 0.75 s after the damage time.
    const float between = m_timeBetweenRays * 3.f * 0.5f;
    for (int hit = 0; hit < 3; ++hit) {
        if (hit > 0) co_await engine::WaitForSeconds{between};
        // Fetched again after each wait, because the manager may have gone while the routine was
        // suspended; the remaining hits are then dropped.
        manager = m_manager.Get();
        if (manager == nullptr) co_return;
        // The list is copied: a hit handler may start the next use.
        const auto targets = manager->GetAliens();
        for (const auto& target : targets) {
            if (GameAlienController* alien = target.Get(); alien != nullptr && alien->IsAlive()) {
                alien->PlayHitUltiAnimation();
            }
        }
    }
}

}  // namespace battle
