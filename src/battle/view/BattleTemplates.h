#pragma once

#include <string>

#include "board/rules/ElementType.h"

namespace engine {
class GameObject;
class ResourceRegistry;
}  // namespace engine

namespace battle {

class DNAResources;
class GameAlienResources;
class InGameTextManager;

// The battle's floating text with its eight looks, the projectiles of each
// element with their impacts and launches, the essence pickup, the creature
// card and the element chart, built in code. Placeholder art: the sprites are
// named for the renderer's colour rule. Units are the canvas units of the
// 1080 x 1920 reference screen for UI pieces, world units for projectiles.
struct BattleTemplates {
    static constexpr const char* k_floatingTextPath = "Battle/FloatingText";
    static constexpr const char* k_dnaPickupPath = "Battle/DNAPickup";
    static constexpr const char* k_alienTooltipPath = "Battle/AlienTooltip";
    static constexpr const char* k_elementChartPath = "Battle/CNT_FireWaterLeaf";
    // A floating text's rectangle before it takes its creature's size.
    static constexpr float k_textWidth = 200.f;
    static constexpr float k_textHeight = 80.f;
    static constexpr float k_textFontSize = 56.f;
    // The card's frame.
    static constexpr float k_cardWidth = 420.f;
    static constexpr float k_cardHeight = 520.f;

    // Registers every template and material above and below.
    static void Register(engine::ResourceRegistry& resources);

    // The material of one kind of floating text ("Strong", "Weak", "Damage",
    // "Absorb"), main or shadow look.
    static std::string TextMaterialPath(const std::string& kind, bool shadow);
    // The projectile of an element, its impact and its launch effect; empty
    // for an element outside Fire to Shadow, which has none.
    static std::string ProjectilePath(board::ElementType element);
    static std::string ProjectileHitPath(board::ElementType element);
    static std::string ProjectileFlashPath(board::ElementType element);

    // The scene's text manager on `object`, with the floating text, its eight
    // looks and its pool under `object`. Needs Register first.
    static InGameTextManager& AddInGameTextManager(engine::GameObject& object);
    // The scene's essence sprites, one per element.
    static DNAResources& AddDNAResources(engine::GameObject& object);
    // The scene's creature looks: colour, icon, life bar and level badge per element.
    static GameAlienResources& AddGameAlienResources(engine::GameObject& object);

    static void BuildFloatingText(engine::GameObject& root);
    static void BuildProjectile(engine::GameObject& root, board::ElementType element);
    static void BuildDNAPickup(engine::GameObject& root);
    // The card: the controller on the root, the frame "CNT_Tooltip" (hidden)
    // with the view, the weakness section "CNT_Weakness" holding the weakness
    // icon, and the ultimate section "CNT_Ultimate" two levels above the cost.
    static void BuildAlienTooltip(engine::GameObject& root);
    // The element chart, named "CNT_FireWaterLeaf", hidden until shown.
    static void BuildElementChart(engine::GameObject& root);
};

}  // namespace battle
