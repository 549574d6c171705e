/*
 * Each enable reshuffles the splashes in place and starts a coroutine that plays them one by one,
 * the first as soon as the frame has ended.
 */
#include "battle/view/WaterUltimate.h"

#include "battle/view/UltimateParticleSequence.h"
#include "battle/view/UltimateShuffle.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/tween/TweenManager.h"

namespace battle {

std::unique_ptr<engine::Component> WaterUltimate::Clone() const { return std::make_unique<WaterUltimate>(*this); }

void WaterUltimate::RemapReferences(const engine::CloneMap& map) {
    for (auto& splash : m_waterSplashes) splash = map.Remap(splash);
}

void WaterUltimate::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.List(m_waterSplashes);
}

void WaterUltimate::OnEnable() {
    ShuffleUltimateParts(m_waterSplashes, engine::TweenManager::Of(GetEngine()).Random());
    StartCoroutine(PlaySplashes());
}

engine::Routine WaterUltimate::PlaySplashes() {
    co_await WaitForEffectChildren();
    // The list is passed by value, so the sequence walks its own copy and a later shuffle of
    // m_waterSplashes cannot change an order already being played.
    co_await PlayUltimateParticlesInTurn(m_waterSplashes, m_timeBetweenSplashes);
}

}  // namespace battle
