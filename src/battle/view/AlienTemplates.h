#pragma once

#include "battle/rules/GroupType.h"

namespace engine {
class GameObject;
class ResourceRegistry;
}  // namespace engine

namespace battle {

// The battle creature and the two rows built in code, with the object names
// tutorials look up: "CNT_Alien" with "CNT_Visual/CNT_BarContainer/IMG_EnergyBar"
// and "IMG_ChargedUltimateBar", and the rows "CNT_AllyAliens" and
// "CNT_EnemyAliens", whose children are their creatures only. Units are the
// canvas units of the 1080 x 1920 reference screen.
struct AlienTemplates {
    static constexpr const char* k_alienPath = "Battle/CNT_Alien";
    static constexpr const char* k_allyRowPath = "Battle/CNT_AllyAliens";
    static constexpr const char* k_enemyRowPath = "Battle/CNT_EnemyAliens";
    static constexpr const char* k_victoryEffectPath = "Battle/AlienVictoryEffect";
    static constexpr const char* k_skeletonMaterialPath = "Battle/Materials/AlienSkeleton";
    static constexpr const char* k_fireSkeletonMaterialPath = "Battle/Materials/AlienSkeletonFire";
    // A row holds up to five creatures, each 1/5.3 of its width; the back row
    // stands 170 above the front one.
    static constexpr float k_rowWidth = 1060.f;
    static constexpr float k_rowHeight = 420.f;
    // Sorting order of a back-row creature's canvases; the front row draws at 3.
    static constexpr int k_backSortingOrder = 2;

    static void Register(engine::ResourceRegistry& resources);
    static void BuildAlien(engine::GameObject& root);
    // The row of a side, its creature templates given.
    static void BuildRow(engine::GameObject& root, GroupType side);
};

}  // namespace battle
