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
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace battle {

class AlienSkeletonGraphic;
class GameAlienController;

// Makes the pictures of creatures: the battle's on-screen creatures from
// combat snapshot entries, and a creature's skeleton sized for the evolution
// stage it has at a level. Stateless.
class AlienGenerator {
public:
    static constexpr std::string_view k_skeletonFolder = "AliensSpinePrefabs/";
    static constexpr std::string_view k_ultimateImageFolder = "AliensUltimateImage/";

    // Makes `aliens` hold exactly `count` creatures (new ones instantiated from
    // `creatureTemplate` at the scene root, surplus ones from the end
    // destroyed), then gives every creature's body and energy bar one tap
    // listener: `onTap` with that creature, or none when `onTap` is empty.
    static void InstantiateAlienControllerEnemies(std::vector<engine::Ref<GameAlienController>>& aliens,
                                                  const engine::ObjectTemplate& creatureTemplate, int count,
                                                  std::function<void(GameAlienController&)> onTap);
    // Loads the creature from the entry's model, then shows the ready look
    // when that model has its ultimate available.
    static void LoadGameAlienControllerEnemy(GameAlienController& alien, const AlienSnapshot& entry, GameMode mode);
    // One new creature per entry, in order, loaded as above and appended.
    static void LoadGameAlienControllerFromResolver(std::vector<engine::Ref<GameAlienController>>& aliens,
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
};

}  // namespace battle
