/*
 * Fires a colour bomb and clears it away on timers. Explode starts the bomb's animation, sends
 * trails to the cells hit and starts two routines that wait side by side. WaitEndExplosion hides
 * the bomb and sets m_readyToDestroy; WaitTrails hides the trails and destroys the effect if it
 * finds that flag already set.
 */
#include "board/view/ColorbombComponent.h"

#include "board/view/BoardViewSupport.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/effects/SpriteRenderer.h"

namespace board {

// The trails belong to the source's explosion, so the copy starts with none and with the flag
// down.
std::unique_ptr<engine::Component> ColorbombComponent::Clone() const {
    auto copy = std::make_unique<ColorbombComponent>(*this);
    copy->m_trails.clear();
    copy->m_readyToDestroy = false;
    return copy;
}

float ColorbombComponent::Explode(const OrbHitMap& orbsToExplode, engine::GameObject& parent, float cellHeight) {
    (void)cellHeight;
    // The bomb's variant hangs under the orb, below the anchor.
    m_currentAnimator = engine::Ref<engine::Animator>(parent.GetComponentInChildren<engine::Animator>());
    if (engine::Animator* animator = m_currentAnimator.Get()) {
        animator->SetTrigger(k_explodeTrigger);
        animator->SetSpeed(GameplayValue("ColorbombComponent", "k_ColorbombAnimationSpeed", 1.f));
    }
    // Remembered so that WaitEndExplosion can tell whether the orb has been reused since. An orb
    // without a controller has no count, and that routine treats it as still the bomb's.
    const OrbController* orb = m_parentOrb ? m_parentOrb->GetComponent<OrbController>() : nullptr;
    m_orbUseAtExplosion = orb != nullptr ? orb->UseCount() : 0;
    if (m_colorbombTrail) {
        for (const auto& [cell, anchor] : orbsToExplode) {
            (void)cell;
            if (!anchor) continue;
            engine::GameObject& trailObject = GetEngine().Instantiate(*m_colorbombTrail, &GetGameObject());
            auto* trail = trailObject.GetComponent<ColorbombTrail>();
            if (trail == nullptr) continue;
            // Has to come before StartMovement, which reads the initial point to know where the
            // trail returns to.
            trail->SetInitialPoint(m_parentOrb);
            trail->StartMovement(anchor->Position());
            m_trails.emplace_back(*trail);
        }
    }
    StartCoroutine(WaitEndExplosion(), "WaitEndExplosion");
    StartCoroutine(WaitTrails(), "WaitTrails");
    // The duration goes to the caller; the two routines keep their own times and may outlast it.
    return GameplayValue("ColorbombComponent", "k_ColorbombExplosionDuration", 0.f);
}

engine::Routine ColorbombComponent::WaitEndExplosion() {
    co_await engine::WaitForSeconds{GameplayValue("ColorbombComponent", "k_ColorbombWaitToDestroy", 0.f)};
    engine::GameObject* orb = m_parentOrb.Get();
    const OrbController* controller = orb != nullptr ? orb->GetComponent<OrbController>() : nullptr;
    // Switching off an orb the board has already brought back would hide a
    // refill that is falling in.
    const bool stillOurs = orb != nullptr && (controller == nullptr || controller->UseCount() == m_orbUseAtExplosion);
    if (stillOurs) {
        if (auto* sprite = orb->GetComponentInParent<engine::SpriteRenderer>()) sprite->SetEnabled(true);
    }
    // Done even when the orb has been reused: the variant hangs on that orb and would otherwise
    // show on the refill.
    if (engine::GameObject* variant = m_selectedElement.Get()) variant->SetActive(false);
    if (stillOurs) orb->SetActive(false);
    m_readyToDestroy = true;
}

engine::Routine ColorbombComponent::WaitTrails() {
    co_await engine::WaitForSeconds{GameplayValue("ColorbombComponent", "k_ColorbombTrailsDuration", 0.f)};
    for (const engine::Ref<ColorbombTrail>& trail : m_trails) {
        if (trail) trail->GetGameObject().SetActive(false);
    }
    // With a destroy wait of 0.5 s and trails of 0.8 s, the flag is set by now and the effect is
    // destroyed. With the times swapped it remains, because WaitEndExplosion sets the flag but
    // destroys nothing.
    if (m_readyToDestroy) {
        // The variant hangs on the orb, outside the effect's object: left
        // there, every bomb would leave a hidden copy on an orb for the rest
        // of the match.
        if (engine::GameObject* variant = m_selectedElement.Get(); variant && !variant->IsChildOf(GetGameObject())) {
            GetEngine().Destroy(variant);
        }
        GetEngine().Destroy(&GetGameObject());
    } else {
        m_readyToDestroy = true;
    }
}

// m_trails needs no remapping, since Clone empties it.
void ColorbombComponent::RemapReferences(const engine::CloneMap& map) {
    SpecialComponent::RemapReferences(map);
    m_currentAnimator = map.Remap(m_currentAnimator);
}

void ColorbombComponent::DeclareAssetFields(shell::AssetFields& fields) {
    SpecialComponent::DeclareAssetFields(fields);
    fields.Reference(m_currentAnimator);
    fields.List(m_trails);
}

}  // namespace board
