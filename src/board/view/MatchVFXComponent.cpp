/*
 * Places the effect at a matched orb, then runs a coroutine that switches one element variant on
 * and off and finally deactivates the whole object. Play stores the chosen variant in m_element,
 * and Show reads it from there after each wait.
 */
#include "board/view/MatchVFXComponent.h"

#include "board/view/ElementVariants.h"
#include "board/view/OrbController.h"
#include "engine/CloneMap.h"
#include "engine/GameObject.h"

namespace board {

void MatchVFXComponent::Play(engine::GameObject& parent, const OrbController& orbController, float delay) {
    m_element = engine::Ref<engine::GameObject>(
        ElementVariant(m_elements, orbController.GetElementType(), "MatchVFXComponent"));
    if (!m_element) {
        Stop();
        return;
    }
    engine::GameObject& effect = GetGameObject();
    // The order matters: under the orb, the zero offset and unit scale take on its placement, and
    // the second SetParent keeps that placement in the world while freeing the effect from the
    // orb.
    effect.SetParent(&orbController.GetGameObject(), false);
    effect.SetLocalPosition({0.f, 0.f, 0.f});
    effect.SetLocalScale({1.f, 1.f, 1.f});
    effect.SetParent(&parent, true);
    StartCoroutine(Show(delay), "Show");
}

engine::Routine MatchVFXComponent::Show(float delay) {
    co_await engine::WaitForSeconds{delay};
    // Tested again after each wait, since the variant may be gone by then. With a delay of 0.2 and
    // a duration of 0.3 it shows from about 0.2 to 0.5 seconds.
    if (m_element) m_element->SetActive(true);
    co_await engine::WaitForSeconds{m_duration};
    if (m_element) m_element->SetActive(false);
    Stop();
}

void MatchVFXComponent::Stop() { GetGameObject().SetActive(false); }

void MatchVFXComponent::RemapReferences(const engine::CloneMap& map) {
    // A copied component still refers to the source's variants until these are mapped to the
    // clone's own.
    for (engine::Ref<engine::GameObject>& variant : m_elements) variant = map.Remap(variant);
    m_element = map.Remap(m_element);
}

void MatchVFXComponent::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.List(m_elements);
    fields.Reference(m_element);
}

}  // namespace board
