#include "board/view/SpecialComponent.h"

#include "board/view/BoardViewSupport.h"
#include "board/view/ElementVariants.h"
#include "board/view/VfxElement.h"
#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/effects/SpriteRenderer.h"
#include "logging/Logger.h"

namespace board {

std::unique_ptr<engine::Component> SpecialComponent::Clone() const { return std::make_unique<SpecialComponent>(*this); }

// A pool makes its copies inside its container, so that is where an effect
// first wakes.
void SpecialComponent::Awake() { m_poolContainer = engine::Ref<engine::GameObject>(GetGameObject().Parent()); }

void SpecialComponent::SetElement(OrbController& orbController, bool parent) {
    engine::GameObject* variant = ElementVariant(m_elements, orbController.GetElementType(), "SpecialComponent");
    if (variant == nullptr) {
        // The board took this effect from its pool for the orb; left active
        // and unused it would never be handed out again.
        GetGameObject().SetActive(false);
        return;
    }
    engine::GameObject& orb = orbController.GetGameObject();
    if (auto* sprite = orb.GetComponentInChildren<engine::SpriteRenderer>()) sprite->SetEnabled(false);
    orbController.SetSpecialComponent(engine::Ref<engine::Component>(this));
    engine::GameObject& attached = parent ? GetGameObject() : *variant;
    attached.SetParent(&orb, false);
    attached.SetLocalPosition({0.f, 0.f, 0.f});
    attached.SetLocalScale({1.f, 1.f, 1.f});
    m_selectedElement = engine::Ref<engine::GameObject>(variant);
    m_parentOrb = engine::Ref<engine::GameObject>(orb);
    variant->SetActive(true);
    SetOnlyVisibleInsideMask(*variant);
}

void SpecialComponent::SetOnlyVisibleInsideMask(engine::GameObject& object) {
    for (engine::SpriteRenderer* sprite : object.GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        sprite->SetMaskInteraction(engine::SpriteMaskInteraction::VisibleInsideMask);
    }
}

float SpecialComponent::Explode(const OrbHitMap& orbsToExplode, engine::GameObject& parent, float cellHeight) {
    (void)orbsToExplode;
    (void)parent;
    (void)cellHeight;
    engine::GameObject* variant = m_selectedElement.Get();
    if (variant == nullptr) {
        logging::Logger::Instance().Warning("SpecialComponent: " + GetGameObject().Path() + " fired with no variant");
        return 0.f;
    }
    engine::Ref<engine::Animator> animator(variant->GetComponent<engine::Animator>());
    engine::GameObject* orb = GetGameObject().Parent();
    m_parentOrb = engine::Ref<engine::GameObject>(orb);
    // On the anchor the explosion stays at its cell while the orb moves away.
    if (orb != nullptr && orb->Parent() != nullptr) GetGameObject().SetParent(orb->Parent(), true);
    float stateLength = 0.f;
    if (animator) {
        animator->SetTrigger(k_explodeTrigger);
        // The state's length right after the trigger: the animator moves on in
        // its own pass, so this is still the state it was in.
        stateLength = animator->CurrentStateInfo().length;
    }
    StartCoroutine(EndExplosion(animator, stateLength), "EndExplosion");
    if (auto* vfx = variant->GetComponent<VfxElement>()) {
        vfx->SetMaskInteraction(engine::SpriteMaskInteraction::VisibleInsideMask);
        vfx->Play(true);
    }
    return GameplayValue("SpecialComponent", "k_CrossBombExplosionDuration", 0.f);
}

engine::Routine SpecialComponent::EndExplosion(engine::Ref<engine::Animator> animator, float stateLength) {
    co_await engine::WaitForSeconds{stateLength};
    if (animator) ResetSpecial(*animator);
    if (engine::GameObject* variant = m_selectedElement.Get()) variant->SetActive(false);
    engine::GameObject& effect = GetGameObject();
    if (engine::GameObject* container = m_poolContainer.Get()) {
        effect.SetParent(container, false);
        effect.SetLocalPosition({0.f, 0.f, 0.f});
    }
    // Frees the effect for its pool; this also ends the routine.
    effect.SetActive(false);
}

void SpecialComponent::ResetSpecial(engine::Animator& animator) { animator.SetTrigger(k_resetTrigger); }

void SpecialComponent::RemapReferences(const engine::CloneMap& map) {
    for (engine::Ref<engine::GameObject>& variant : m_elements) variant = map.Remap(variant);
    m_selectedElement = map.Remap(m_selectedElement);
    m_parentOrb = map.Remap(m_parentOrb);
}

void SpecialComponent::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.List(m_elements);
    fields.Reference(m_selectedElement);
    fields.Reference(m_parentOrb);
    fields.Reference(m_poolContainer);
}

}  // namespace board
