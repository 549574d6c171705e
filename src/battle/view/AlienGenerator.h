#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/rules/CombatSnapshot.h"
#include "battle/rules/GameMode.h"
#include "battle/rules/GroupType.h"
#include "board/rules/ElementType.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "logging/Logger.h"
#include "shell/widgets/ButtonEvents.h"

namespace battle {

class AlienSkeletonGraphic;

// Makes the pictures of creatures: the battle's on-screen creatures from
// combat snapshot entries, and a creature's skeleton sized for the evolution
// stage it has at a level. Stateless.
//
// The battle operations take the on-screen creature as `Controller`: a
// component with the `shell::ButtonEvents` references `ButtonEvents` (its
// body) and `EnergyButtonEvents` (its energy bar), and the operations
// `LoadGameAlienController(const GameAlienModel&, GameMode)` and
// `SetUltimateAvailable()`.
class AlienGenerator {
public:
    static constexpr std::string_view k_skeletonFolder = "AliensSpinePrefabs/";
    static constexpr std::string_view k_ultimateImageFolder = "AliensUltimateImage/";

    // Makes `aliens` hold exactly `count` creatures (new ones instantiated from
    // `creatureTemplate` at the scene root, surplus ones from the end
    // destroyed), then gives every creature's body and energy bar one tap
    // listener: `onTap` with that creature, or none when `onTap` is empty.
    template <class Controller>
    static void InstantiateAlienControllerEnemies(std::vector<engine::Ref<Controller>>& aliens,
                                                  const engine::ObjectTemplate& creatureTemplate, int count,
                                                  std::function<void(Controller&)> onTap);
    // Loads the creature from the entry's model, then shows the ready look
    // when that model has its ultimate available.
    template <class Controller>
    static void LoadGameAlienControllerEnemy(Controller& alien, const AlienSnapshot& entry, GameMode mode);
    // One new creature per entry, in order, loaded as above and appended.
    template <class Controller>
    static void LoadGameAlienControllerFromResolver(std::vector<engine::Ref<Controller>>& aliens,
                                                    const engine::ObjectTemplate& creatureTemplate,
                                                    const std::vector<AlienSnapshot>& entries, GroupType group,
                                                    GameMode mode);

    // The skeleton of the species' stage at a 0-based level, instantiated under
    // `parent` at the stage's Scale (depth 1), looping "IDLE". Null, and
    // nothing made, when the stage has no skeleton asset or the species is not
    // in the catalogue (logged). The element is not read.
    static AlienSkeletonGraphic* InstantiateSkeletonGraphicIfExists(board::ElementType element,
                                                                    std::string_view specieName, int level,
                                                                    engine::GameObject& parent);
    // The same for an evolution phase, 1 to the species' number of stages;
    // another phase gives none (logged).
    static AlienSkeletonGraphic* InstantiateSkeletonGraphicIfExists(std::string_view specieName, int phase,
                                                                    engine::GameObject& parent);
    // The ultimate-cinematic skeleton template of the stage at a 0-based
    // level, from the current engine's resources; not instantiated. Null when
    // there is none or the species is unknown (logged). The element is not read.
    static std::shared_ptr<engine::ObjectTemplate>
    GetSkeletonGraphicIfExistsForUltimate(board::ElementType element, std::string_view specieName, int level);

    // "AliensSpinePrefabs/" + the stage's skeleton key; the bare folder for a
    // stage without one.
    static std::string SkeletonPath(std::string_view stageName);
    static std::string UltimateImagePath(std::string_view stageName);

private:
    template <class Controller>
    static void ListenToTaps(Controller& alien, const std::function<void(Controller&)>& onTap);
    template <class Controller>
    static Controller* InstantiateController(const engine::ObjectTemplate& creatureTemplate);
};

template <class Controller>
void AlienGenerator::InstantiateAlienControllerEnemies(std::vector<engine::Ref<Controller>>& aliens,
                                                       const engine::ObjectTemplate& creatureTemplate, int count,
                                                       std::function<void(Controller&)> onTap) {
    while (static_cast<int>(aliens.size()) < count) {
        Controller* alien = InstantiateController<Controller>(creatureTemplate);
        if (alien == nullptr) break;
        aliens.emplace_back(*alien);
    }
    while (static_cast<int>(aliens.size()) > count && !aliens.empty()) {
        if (Controller* alien = aliens.back().Get()) alien->GetEngine().Destroy(&alien->GetGameObject());
        aliens.pop_back();
    }
    for (const engine::Ref<Controller>& entry : aliens) {
        if (Controller* alien = entry.Get()) ListenToTaps(*alien, onTap);
    }
}

template <class Controller>
void AlienGenerator::LoadGameAlienControllerEnemy(Controller& alien, const AlienSnapshot& entry, GameMode mode) {
    alien.LoadGameAlienController(entry.alienModel, mode);
    if (entry.alienModel.UltimateAvailable) alien.SetUltimateAvailable();
}

template <class Controller>
void AlienGenerator::LoadGameAlienControllerFromResolver(std::vector<engine::Ref<Controller>>& aliens,
                                                         const engine::ObjectTemplate& creatureTemplate,
                                                         const std::vector<AlienSnapshot>& entries, GroupType group,
                                                         GameMode mode) {
    (void)group;
    for (const AlienSnapshot& entry : entries) {
        Controller* alien = InstantiateController<Controller>(creatureTemplate);
        if (alien == nullptr) break;
        LoadGameAlienControllerEnemy(*alien, entry, mode);
        aliens.emplace_back(*alien);
    }
}

template <class Controller>
void AlienGenerator::ListenToTaps(Controller& alien, const std::function<void(Controller&)>& onTap) {
    engine::Ref<Controller> self(alien);
    for (shell::ButtonEvents* events : {alien.ButtonEvents.Get(), alien.EnergyButtonEvents.Get()}) {
        if (events == nullptr) continue;
        events->onClick.RemoveAllListeners();
        if (!onTap) continue;
        // The creature may be gone by the time a tap arrives.
        events->onClick.AddListener([self, onTap] {
            if (Controller* tapped = self.Get()) onTap(*tapped);
        });
    }
}

template <class Controller>
Controller* AlienGenerator::InstantiateController(const engine::ObjectTemplate& creatureTemplate) {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) return nullptr;
    engine::GameObject& object = engine->Instantiate(creatureTemplate);
    Controller* alien = object.GetComponent<Controller>();
    if (alien == nullptr) {
        logging::Logger::Instance().Error("AlienGenerator: the template " + creatureTemplate.Name() +
                                          " has no creature controller");
        engine->Destroy(&object);
    }
    return alien;
}

}  // namespace battle
