/*
 * Plays a pooled glow on an orb and swells that orb while it lasts. PlayGlow refuses an orb that
 * already glows, otherwise registers with the board's event, attaches the glow and starts Play.
 * From then on the timer, the per-frame check in Play and the board's event each can end it, and
 * all of them go through Destroy, which makes the glow free for another use.
 */
#include "board/view/OrbsGlowComponent.h"

#include <algorithm>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"

namespace board {

std::unique_ptr<engine::Component> OrbsGlowComponent::Clone() const {
    auto copy = std::make_unique<OrbsGlowComponent>(*this);
    // A copy has not registered anywhere yet.
    copy->m_listeningTo = nullptr;
    // No routine plays on the copy; a flag copied as true would make it block other glows on its
    // orb.
    copy->m_isActive = false;
    return copy;
}

void OrbsGlowComponent::PlayGlow(DeactivateOrbsEvent& onDeactivateOrbs, OrbController& orbController, float time,
                                 float delay) {
    // This glow may still hang under the orb from an earlier use, since Destroy does not detach
    // it, so it is left out of the comparison.
    for (OrbsGlowComponent* other : orbController.GetGameObject().GetComponentsInChildren<OrbsGlowComponent>(true)) {
        if (other != this && other->m_isActive) {
            // Left active, the refused glow would stay visible in its container
            // and never return to the pool.
            Destroy();
            return;
        }
    }
    Listen(onDeactivateOrbs);
    m_parent = orbController;
    engine::GameObject& glow = GetGameObject();
    glow.SetParent(&orbController.GetGameObject(), false);
    glow.SetLocalPosition(engine::Vector3{0.f, 0.f, 0.f});
    glow.SetLocalScale(engine::Vector3{1.f, 1.f, 1.f});
    if (glow.ActiveInHierarchy()) StartCoroutine(Play(time, delay), "Play");
}

void OrbsGlowComponent::Listen(DeactivateOrbsEvent& onDeactivateOrbs) {
    // A reused glow is already registered with this event; adding it again would call it twice per
    // step.
    if (m_listeningTo == &onDeactivateOrbs) return;
    m_listeningTo = &onDeactivateOrbs;
    // The handler holds a Ref instead of `this`, because the event may outlive the glow.
    engine::Ref<OrbsGlowComponent> self(this);
    onDeactivateOrbs.Add([self](const std::vector<OrbController*>& orbs, int movements) {
        if (OrbsGlowComponent* glow = self.Get()) glow->OnOrbsDeactivated(orbs, movements);
    });
}

engine::Routine OrbsGlowComponent::Play(float time, float delay) {
    // Set before the delay, so a glow that is still waiting already keeps a second one off the
    // orb.
    m_isActive = true;
    co_await engine::WaitForSeconds{delay};
    // Read only after the delay, during which the orb may have gone.
    engine::Ref<OrbController> orb = m_parent;
    if (!orb) co_return;
    engine::Ref<engine::GameObject> orbObject(&orb->GetGameObject());
    engine::TweenManager::Of(GetEngine())
        .Scale(orb->GetGameObject(), engine::Vector3{1.5f, 1.5f, 0.f}, time)
        .SetEase(engine::Ease::OutExpo)
        .OnComplete([orbObject] {
            // The tween scales the orb, not the glow, so its size is put back here through a Ref
            // that may be empty by then.
            if (engine::GameObject* object = orbObject.Get()) object->SetLocalScale(engine::Vector3{1.f, 1.f, 1.f});
        });
    // Runs beside the loop below, which watches for the orb vanishing or turning into a special
    // before the time is up.
    StartCoroutine(WaitToStop(time), "WaitToStop");
    while (true) {
        if (!m_parent || m_parent->GetOrbType() != OrbType::BoardOrb) {
            Destroy();
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine OrbsGlowComponent::WaitToStop(float time) {
    co_await engine::WaitForSeconds{time};
    Destroy();
}

void OrbsGlowComponent::OnOrbsDeactivated(const std::vector<OrbController*>& orbs, int movements) {
    (void)movements;
    // The registration outlasts each play, so this also runs for idle glows; Destroy then changes
    // nothing more.
    if (m_parent && std::find(orbs.begin(), orbs.end(), m_parent.Get()) != orbs.end()) Destroy();
}

void OrbsGlowComponent::Destroy() {
    m_isActive = false;
    GetGameObject().SetActive(false);
}

void OrbsGlowComponent::RemapReferences(const engine::CloneMap& map) { m_parent = map.Remap(m_parent); }

void OrbsGlowComponent::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_parent);
}

}  // namespace board
