#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class ResourceRegistry;
}  // namespace engine

namespace battle {

// The battle creatures' scene content, built in code: the parent of the
// ultimate effects, the generic ultimate effects, and a placeholder skeleton
// for every creature and minion skeleton key and every ultimate-cinematic key.
struct CreatureTemplates {
    static constexpr const char* k_ultimatesParentPath = "Battle/UltimatesFXparent";
    // Every placeholder skeleton has these animations and skins.
    static constexpr const char* k_animations[] = {"IDLE", "ATTACK", "HURT", "FANFARE"};
    static constexpr const char* k_skins[] = {"Red", "Green", "Blue", "Yellow", "Purple"};
    // Canvas units of a creature skeleton and of a cinematic image. Under the
    // battle image's scale (k_alienContainerGame 0.3 times a stage Scale near
    // 1) a skeleton stands about 150 units tall in its 200-unit row slot.
    static constexpr float k_skeletonSize = 600.f;
    static constexpr float k_cinematicSize = 600.f;
    // Seconds from an effect's start to its damage moment.
    static constexpr float k_effectDamageTime = 0.6f;

    static void Register(engine::ResourceRegistry& resources);
    // The object every creature's effect instance hangs under, named and
    // tagged "UltimatesFXparent".
    static void BuildUltimatesParent(engine::GameObject& root);
    // The generic effects' paths ("Ultimates/GenericFireAreaUltimate1", ...).
    static std::vector<std::string> GenericUltimatePaths();
};

}  // namespace battle
