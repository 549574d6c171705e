/*
 * Turns combat snapshot entries into on-screen creatures, and species names into skeletons or
 * skeleton templates. Creatures are made from a template the caller supplies, while skeletons go
 * from species to evolution stage to asset path to loaded template. A species the catalogue lacks
 * is logged and gives null, so one bad name does not stop the battle view. The lists hold
 * references rather than owning pointers, so each entry is resolved before use.
 */
#include "battle/view/AlienGenerator.h"

#include <optional>

#include "battle/view/AlienSkeletonGraphic.h"
#include "battle/view/GameAlienController.h"
#include "data/CommonData.h"
#include "data/SpeciesManager.h"
#include "data/TablesError.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/effects/SkeletonGraphic.h"
#include "logging/Logger.h"
#include "shell/widgets/ButtonEvents.h"

namespace battle {
namespace {

// A name absent from the table adds nothing, so the result is the folder alone and the gap shows
// up only when that path is loaded.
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
    // Only TablesError is turned into an empty result; any other exception goes on to the caller.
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
    // Leaves before anything is instantiated, so a stage without an asset puts no empty object
    // under the parent.
    if (!skeletonTemplate) return nullptr;
    engine::GameObject& object = engine.Instantiate(*skeletonTemplate, &parent);
    object.SetLocalScale({stage.Scale, stage.Scale, 1.f});
    // The animation name and loop flag are set before Initialize so that they are in place when it
    // runs. A template without a skeleton graphic skips this step but still gets the
    // AlienSkeletonGraphic component below.
    if (auto* graphic = object.GetComponent<engine::SkeletonGraphic>()) {
        graphic->SetStartingAnimation(std::string(AlienSkeletonGraphic::k_idleAnimation));
        graphic->SetStartingLoop(true);
        graphic->Initialize(true);
    }
    return &object.AddComponent<AlienSkeletonGraphic>();
}

// Gives null when no engine is current or the template has no controller, so callers must check
// before using the result.
GameAlienController* InstantiateController(const engine::ObjectTemplate& creatureTemplate) {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) return nullptr;
    engine::GameObject& object = engine->Instantiate(creatureTemplate);
    auto* alien = object.GetComponent<GameAlienController>();
    if (alien == nullptr) {
        logging::Logger::Instance().Error("AlienGenerator: the template " + creatureTemplate.Name() +
                                          " has no creature controller");
        // The object already exists at this point, so it is destroyed rather than left in the
        // scene without a controller.
        engine->Destroy(&object);
    }
    return alien;
}

void ListenToTaps(GameAlienController& alien, const std::function<void(GameAlienController&)>& onTap) {
    // The listeners capture this reference and not the raw pointer, since they can outlive the
    // creature.
    const engine::Ref<GameAlienController> self(alien);
    for (shell::ButtonEvents* events : {alien.ButtonEvents.Get(), alien.EnergyButtonEvents.Get()}) {
        if (events == nullptr) continue;
        // Clearing first keeps one listener per button when a creature that stayed in the list is
        // wired again; otherwise one tap would call onTap several times. It also drops listeners
        // added elsewhere.
        events->onClick.RemoveAllListeners();
        // Comes after the clearing, so an empty onTap leaves the button with no listener.
        if (!onTap) continue;
        // The creature may be gone by the time a tap arrives.
        events->onClick.AddListener([self, onTap] {
            if (GameAlienController* tapped = self.Get()) onTap(*tapped);
        });
    }
}

}  // namespace

void AlienGenerator::InstantiateAlienControllerEnemies(std::vector<engine::Ref<GameAlienController>>& aliens,
                                                       const engine::ObjectTemplate& creatureTemplate, int count,
                                                       std::function<void(GameAlienController&)> onTap) {
    while (static_cast<int>(aliens.size()) < count) {
        GameAlienController* alien = InstantiateController(creatureTemplate);
        // The list would not grow after a failure, so going on would loop forever. The list may
        // therefore end up shorter than count.
        if (alien == nullptr) break;
        aliens.emplace_back(*alien);
    }
    // With five creatures and a count of 3, the fifth and then the fourth are destroyed. The empty
    // check matters for a negative count, where the size stays above count even at 0.
    while (static_cast<int>(aliens.size()) > count && !aliens.empty()) {
        // An entry whose creature is already gone is only removed from the list.
        if (GameAlienController* alien = aliens.back().Get()) alien->GetEngine().Destroy(&alien->GetGameObject());
        aliens.pop_back();
    }
    // Kept creatures are wired again along with new ones, so a changed onTap reaches the whole
    // list.
    for (const engine::Ref<GameAlienController>& entry : aliens) {
        if (GameAlienController* alien = entry.Get()) ListenToTaps(*alien, onTap);
    }
}

void AlienGenerator::LoadGameAlienControllerEnemy(GameAlienController& alien, const AlienSnapshot& entry,
                                                  GameMode mode) {
    alien.LoadGameAlienController(entry.alienModel, mode);
    // When the flag is false nothing is called, and the creature keeps the look the load gave it.
    if (entry.alienModel.UltimateAvailable) alien.SetUltimateAvailable();
}

// Appends without clearing: two creatures already in the list and three entries make five. It
// attaches no tap listeners, which is the work of InstantiateAlienControllerEnemies. The group is
// not read.
void AlienGenerator::LoadGameAlienControllerFromResolver(std::vector<engine::Ref<GameAlienController>>& aliens,
                                                         const engine::ObjectTemplate& creatureTemplate,
                                                         const std::vector<AlienSnapshot>& entries, GroupType group,
                                                         GameMode mode) {
    (void)group;
    for (const AlienSnapshot& entry : entries) {
        GameAlienController* alien = InstantiateController(creatureTemplate);
        // Each entry uses the same template, so the first failure ends the loop, and the creatures
        // made before it stay in the list.
        if (alien == nullptr) break;
        LoadGameAlienControllerEnemy(*alien, entry, mode);
        aliens.emplace_back(*alien);
    }
}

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
    // The local optional holds the stage for the whole call, so the reference passed on stays
    // valid.
    const std::optional<data::AlienConfig> stage = StageAt(specieName, level, "InstantiateSkeletonGraphicIfExists");
    return stage ? InstantiateStageSkeleton(*stage, parent) : nullptr;
}

AlienSkeletonGraphic* AlienGenerator::InstantiateSkeletonGraphicIfExists(std::string_view specieName, int phase,
                                                                         engine::GameObject& parent) {
    // Held here so that the species, and the stage referred to inside it, live until the skeleton
    // is made.
    std::shared_ptr<const data::Specie> specie;
    try {
        specie = data::SpeciesManager::Instance()->GetSpecie(specieName);
    } catch (const data::TablesError& error) {
        logging::Logger::Instance().Warning("AlienGenerator.InstantiateSkeletonGraphicIfExists: no skeleton for " +
                                            std::string(specieName) + ": " + error.what());
        return nullptr;
    }
    // Phases count from 1 and the vector from 0: with three stages, phase 3 reads index 2, while 0
    // and 4 are refused. Without the lower bound, phase 0 would turn into a huge index.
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
    // Tested before the species lookup, so without an engine the call returns null and logs no
    // warning about the species.
    if (engine == nullptr) return nullptr;
    const std::optional<data::AlienConfig> stage = StageAt(specieName, level, "GetSkeletonGraphicIfExistsForUltimate");
    if (!stage) return nullptr;
    // Uses the ultimate image folder and table, not those of SkeletonPath, so a stage can have one
    // asset and lack the other.
    return engine->Resources().Load<engine::ObjectTemplate>(UltimateImagePath(stage->Name));
}

}  // namespace battle
