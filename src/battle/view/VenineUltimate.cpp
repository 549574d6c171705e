/*
 * Each enable reshuffles the sub-systems in place and starts a coroutine that plays the main
 * system, pauses, and then plays the shuffled list one by one.
 */
#include "battle/view/VenineUltimate.h"

#include "battle/view/UltimateParticleSequence.h"
#include "battle/view/UltimateShuffle.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/tween/TweenManager.h"

namespace battle {

std::unique_ptr<engine::Component> VenineUltimate::Clone() const { return std::make_unique<VenineUltimate>(*this); }

void VenineUltimate::RemapReferences(const engine::CloneMap& map) {
    m_principalParticleSystem = map.Remap(m_principalParticleSystem);
    for (auto& system : m_subSystems) system = map.Remap(system);
}

void VenineUltimate::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_principalParticleSystem);
    fields.List(m_subSystems);
}

void VenineUltimate::OnEnable() {
    ShuffleUltimateParts(m_subSystems, engine::TweenManager::Of(GetEngine()).Random());
    StartCoroutine(PlaySubSystems());
}

engine::Routine VenineUltimate::PlaySubSystems() {
    // Without this wait the main system would be played before the effect's children are enabled.
    co_await WaitForEffectChildren();
    if (engine::ParticleSystem* principal = m_principalParticleSystem.Get()) principal->Play();
    // With the default times and all systems present, the sub-systems start about 0.15, 0.3 and
    // 0.45 seconds after the main one, and so on.
    co_await engine::WaitForSeconds{m_preTime};
    co_await PlayUltimateParticlesInTurn(m_subSystems, m_timeBetweenSusbSystems);
}

}  // namespace battle
