/*
 * Fills a resource registry with templates for battle creatures, built in code instead of loaded
 * as artwork. Register is the way in: it adds the effects' parent, a particle burst for each
 * generic ultimate path and a placeholder skeleton for each distinct artwork key, once per folder.
 * What it hands over are builder functions that set up a root object when run, so the helpers here
 * return lambdas that own their data.
 */
#include "battle/view/CreatureTemplates.h"

#include <memory>
#include <set>

#include "battle/view/AlienGenerator.h"
#include "battle/view/UltimateManager.h"
#include "data/CommonData.h"
#include "engine/GameObject.h"
#include "engine/ResourceRegistry.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SkeletonData.h"
#include "engine/effects/SkeletonGraphic.h"

namespace battle {
namespace {

// Durations pair with k_animations by position, so IDLE lasts 1 s, ATTACK 0.8 s, HURT 0.5 s and
// FANFARE 1.5 s; reordering that array would shift them.
std::shared_ptr<const engine::SkeletonData> PlaceholderSkeleton(const std::string& key) {
    // Durations in seconds, long enough for a one-shot to be seen before the idle loop.
    return std::make_shared<engine::SkeletonData>(
        key,
        std::vector<engine::SkeletonAnimationInfo>{
            {CreatureTemplates::k_animations[0], 1.f},
            {CreatureTemplates::k_animations[1], 0.8f},
            {CreatureTemplates::k_animations[2], 0.5f},
            {CreatureTemplates::k_animations[3], 1.5f},
        },
        std::vector<std::string>(std::begin(CreatureTemplates::k_skins), std::end(CreatureTemplates::k_skins)));
}

// A skeleton idling on its canvas; it leaves taps to the creature's own body.
engine::ObjectTemplate::Builder SkeletonBuilder(std::shared_ptr<const engine::SkeletonData> data, float size) {
    // The builder outlives this call, so it holds the data by shared pointer; objects built from
    // it share one skeleton.
    return [data = std::move(data), size](engine::GameObject& root) {
        root.UiRect();
        root.SetUiRectSize({size, size});
        auto& graphic = root.AddComponent<engine::SkeletonGraphic>(data);
        graphic.SetRaycastTarget(false);
        graphic.SetStartingAnimation(CreatureTemplates::k_animations[0]);
        graphic.SetStartingLoop(true);
    };
}

// A short burst of particles that hides the effect once it stops emitting.
engine::ObjectTemplate::Builder EffectBuilder() {
    return [](engine::GameObject& root) {
        engine::GameObject& burst = root.CreateChild("PS_Burst");
        engine::ParticleSettings settings;
        // At 40 particles a second for 1 s the burst emits about 40, and the last fades near 1.5
        // s. The damage moment at 0.6 s falls while it still emits.
        settings.duration = 1.f;
        settings.loop = false;
        settings.startLifetime = 0.5f;
        settings.emissionRate = 40.f;
        settings.playOnAwake = false;
        auto& particles = burst.AddComponent<engine::ParticleSystem>(settings);
        auto& manager = root.AddComponent<UltimateManager>();
        manager.m_particleSystem = particles;
        manager.m_timeToApplyDamage = CreatureTemplates::k_effectDamageTime;
        manager.m_destroyEndParticles = true;
        manager.m_playParticles = true;
    };
}

void RegisterSkeletons(engine::ResourceRegistry& resources, std::string_view folder,
                       const data::CommonData::ArtworkTable& table, float size) {
    // The five colours of a minion share one key, hence one skeleton.
    std::set<std::string> keys;
    for (const auto& [name, key] : table) keys.insert(key);
    for (const std::string& key : keys) {
        // Nothing is put between folder and key, so any separator must already be part of one of
        // them.
        resources.RegisterTemplate(std::string(folder) + key, SkeletonBuilder(PlaceholderSkeleton(key), size));
    }
}

}  // namespace

std::vector<std::string> CreatureTemplates::GenericUltimatePaths() {
    std::vector<std::string> paths;
    // Only the map's keys matter here; each element adds an area and a single attack path.
    for (const auto& [element, word] : data::CommonData::StringAsElementType()) {
        paths.push_back(UltimateManager::FillDefaultUltimateFX(UltimateType::AreaAttack, element));
        paths.push_back(UltimateManager::FillDefaultUltimateFX(UltimateType::SingleAttack, element));
    }
    // Heals add one path per type, taken with Fire, not one per element.
    paths.push_back(UltimateManager::FillDefaultUltimateFX(UltimateType::AreaHeal, board::ElementType::Fire));
    paths.push_back(UltimateManager::FillDefaultUltimateFX(UltimateType::SingleHeal, board::ElementType::Fire));
    return paths;
}

void CreatureTemplates::Register(engine::ResourceRegistry& resources) {
    resources.RegisterTemplate(k_ultimatesParentPath, &BuildUltimatesParent);
    for (const std::string& path : GenericUltimatePaths()) resources.RegisterTemplate(path, EffectBuilder());
    RegisterSkeletons(resources, AlienGenerator::k_skeletonFolder, data::CommonData::AlienSkeletonDict(),
                      k_skeletonSize);
    RegisterSkeletons(resources, AlienGenerator::k_ultimateImageFolder, data::CommonData::AlienUltimateDict(),
                      k_cinematicSize);
}

void CreatureTemplates::BuildUltimatesParent(engine::GameObject& root) {
    // GameAlienController::Awake finds this object by the same tag constant.
    root.SetName(std::string(UltimateManager::k_parentTag));
    root.SetTag(std::string(UltimateManager::k_parentTag));
}

}  // namespace battle
