#include "board/view/VfxElement.h"

#include "engine/CloneMap.h"
#include "engine/GameObject.h"

namespace board {

void VfxElement::Play(bool disable) {
    for (const engine::Ref<engine::ParticleSystem>& system : m_particleSystems) {
        if (engine::ParticleSystem* particles = system.Get()) particles->Play();
    }
    if (disable) StartCoroutine(DisableOnEnd(), "DisableOnEnd");
}

void VfxElement::SetMaskInteraction(engine::SpriteMaskInteraction interaction) {
    for (const engine::Ref<engine::ParticleSystem>& system : m_particleSystems) {
        if (engine::ParticleSystem* particles = system.Get()) particles->Settings().maskInteraction = interaction;
    }
}

engine::Routine VfxElement::DisableOnEnd() {
    // Refs are read afresh after each wait: a system destroyed meanwhile counts as stopped.
    for (std::size_t i = 0; i < m_particleSystems.size(); ++i) {
        engine::Ref<engine::ParticleSystem> system = m_particleSystems[i];
        engine::WaitWhile playing{[system] { return system && system->IsPlaying(); }};
        // A wait lasts at least a frame: systems already stopped are not waited on.
        if (playing.condition()) co_await playing;
    }
    GetGameObject().SetActive(false);
}

void VfxElement::RemapReferences(const engine::CloneMap& map) {
    for (engine::Ref<engine::ParticleSystem>& system : m_particleSystems) system = map.Remap(system);
}

void VfxElement::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.List(m_particleSystems);
}

}  // namespace board
