#include "battle/view/AlienGenerator.h"

#include <optional>

#include "battle/view/AlienSkeletonGraphic.h"
#include "data/CommonData.h"
#include "data/SpeciesManager.h"
#include "data/TablesError.h"
#include "engine/effects/SkeletonGraphic.h"

namespace battle {
namespace {

std::string AssetPath(std::string_view folder, const data::CommonData::ArtworkTable& table,
                      std::string_view stageName) {
    std::string path(folder);
    if (const auto it = table.find(stageName); it != table.end()) path += it->second;
    return path;
}

// The stage in force at the level; none, logged, for a species the catalogue
// does not know (a model from a PvP server may name one), so the caller shows
// its still picture instead of stopping.
std::optional<data::AlienConfig> StageAt(std::string_view specieName, int level, std::string_view operation) {
    try {
        return data::SpeciesManager::Instance()->GetAlienConfig(specieName, level);
    } catch (const data::TablesError& error) {
        logging::Logger::Instance().Warning("AlienGenerator." + std::string(operation) + ": no skeleton for " +
                                            std::string(specieName) + ": " + error.what());
        return std::nullopt;
    }
}

AlienSkeletonGraphic* InstantiateStageSkeleton(const data::AlienConfig& stage, engine::GameObject& parent) {
    engine::Engine& engine = parent.GetEngine();
    const auto skeletonTemplate =
        engine.Resources().Load<engine::ObjectTemplate>(AlienGenerator::SkeletonPath(stage.Name));
    if (!skeletonTemplate) return nullptr;
    engine::GameObject& object = engine.Instantiate(*skeletonTemplate, &parent);
    object.SetLocalScale({stage.Scale, stage.Scale, 1.f});
    if (auto* graphic = object.GetComponent<engine::SkeletonGraphic>()) {
        graphic->SetStartingAnimation(std::string(AlienSkeletonGraphic::k_idleAnimation));
        graphic->SetStartingLoop(true);
        graphic->Initialize(true);
    }
    return &object.AddComponent<AlienSkeletonGraphic>();
}

}  // namespace

std::string AlienGenerator::SkeletonPath(std::string_view stageName) {
    return AssetPath(k_skeletonFolder, data::CommonData::AlienSkeletonDict(), stageName);
}

std::string AlienGenerator::UltimateImagePath(std::string_view stageName) {
    return AssetPath(k_ultimateImageFolder, data::CommonData::AlienUltimateDict(), stageName);
}

AlienSkeletonGraphic* AlienGenerator::InstantiateSkeletonGraphicIfExists(board::ElementType element,
                                                                         std::string_view specieName, int level,
                                                                         engine::GameObject& parent) {
    (void)element;
    const std::optional<data::AlienConfig> stage = StageAt(specieName, level, "InstantiateSkeletonGraphicIfExists");
    return stage ? InstantiateStageSkeleton(*stage, parent) : nullptr;
}

AlienSkeletonGraphic* AlienGenerator::InstantiateSkeletonGraphicIfExists(std::string_view specieName, int phase,
                                                                         engine::GameObject& parent) {
    std::shared_ptr<const data::Specie> specie;
    try {
        specie = data::SpeciesManager::Instance()->GetSpecie(specieName);
    } catch (const data::TablesError& error) {
        logging::Logger::Instance().Warning("AlienGenerator.InstantiateSkeletonGraphicIfExists: no skeleton for " +
                                            std::string(specieName) + ": " + error.what());
        return nullptr;
    }
    if (phase < 1 || phase > static_cast<int>(specie->Evolutions.size())) {
        logging::Logger::Instance().Warning(
            "AlienGenerator.InstantiateSkeletonGraphicIfExists: " + std::string(specieName) +
            " has no evolution phase " + std::to_string(phase) + ", no skeleton");
        return nullptr;
    }
    // The stage itself rather than the stage in force at its LevelEvolve:
    // with thresholds one level apart that level already selects the next stage.
    return InstantiateStageSkeleton(specie->Evolutions[static_cast<std::size_t>(phase - 1)], parent);
}

std::shared_ptr<engine::ObjectTemplate>
AlienGenerator::GetSkeletonGraphicIfExistsForUltimate(board::ElementType element, std::string_view specieName,
                                                      int level) {
    (void)element;
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) return nullptr;
    const std::optional<data::AlienConfig> stage = StageAt(specieName, level, "GetSkeletonGraphicIfExistsForUltimate");
    if (!stage) return nullptr;
    return engine->Resources().Load<engine::ObjectTemplate>(UltimateImagePath(stage->Name));
}

}  // namespace battle
