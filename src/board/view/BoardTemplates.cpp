/*
 * Creates the board's sprites in code and registers the templates that use them, from single tiles
 * and orbs up to the whole board object. The builder helpers make or receive their sprites once
 * and capture them, so objects built from one template share pictures. Register must run before a
 * board is built, because BuildBoard fetches the tile, orb, glow and effect templates and the
 * scenario list from the registry by path. BuildBoard then creates the child objects and wires the
 * view, the resources and the controller to them and to each other.
 */
#include "board/view/BoardTemplates.h"

#include <array>
#include <memory>

#include "battle/view/ReferenceVault.h"
#include "board/view/BoardController.h"
#include "board/view/BoardResources.h"
#include "board/view/BoardView.h"
#include "board/view/EffectTemplates.h"
#include "board/view/GameSceneScenarios.h"
#include "board/view/OrbController.h"
#include "board/view/OrbResources.h"
#include "board/view/OrbView.h"
#include "board/view/OrbsGlowComponent.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ResourceRegistry.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/effects/SpriteMask.h"
#include "engine/effects/SpriteRenderer.h"

namespace board {
namespace {

// The rectangle covers the whole texture, and texture and sprite carry the same name.
std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name, int width, int height) {
    auto texture = std::make_shared<engine::Texture>(name, width, height);
    return std::make_shared<engine::Sprite>(
        name, texture, engine::Rect{0.f, 0.f, static_cast<float>(width), static_cast<float>(height)});
}

// The sprite is made outside the lambda, so it is created once per template and not once per tile.
engine::ObjectTemplate::Builder TileBuilder(std::string spriteName) {
    auto sprite = MakeSprite(spriteName, BoardTemplates::k_tilePixels, BoardTemplates::k_tilePixels);
    return [sprite](engine::GameObject& root) { root.AddComponent<engine::SpriteRenderer>().SetSprite(sprite); };
}

// Indexed by the numeric value of ElementType, so the order here must follow that enum.
constexpr std::array<const char*, 5> k_elementNames{"Fire", "Water", "Plant", "Light", "Shadow"};

// The orb draws over the anchors (order 1) and its glow just behind it; both
// only inside the board's masks, so an orb waiting above the top row to fall
// in stays hidden.
constexpr int k_orbSortingOrder = 3;
constexpr int k_orbGlowSortingOrder = 2;

// The renderer shows only inside a sprite mask; on the board that is the one BuildBoard puts on
// MSK_Board.
void AddMaskedSprite(engine::GameObject& object, const std::shared_ptr<engine::Sprite>& sprite, int sortingOrder) {
    auto& renderer = object.AddComponent<engine::SpriteRenderer>();
    renderer.SetSprite(sprite);
    renderer.SetSortingOrder(sortingOrder);
    renderer.SetMaskInteraction(engine::SpriteMaskInteraction::VisibleInsideMask);
}

engine::ObjectTemplate::Builder OrbBuilder(std::shared_ptr<engine::Sprite> sprite) {
    return [sprite](engine::GameObject& root) {
        // On the orb object itself: OrbView looks on the object or below, the
        // effects and the tutorials on the object or above.
        AddMaskedSprite(root, sprite, k_orbSortingOrder);
        root.AddComponent<OrbView>();
        root.AddComponent<OrbController>();
    };
}

engine::ObjectTemplate::Builder OrbGlowBuilder() {
    auto sprite = MakeSprite("OrbGlow", BoardTemplates::k_orbGlowPixels, BoardTemplates::k_orbGlowPixels);
    return [sprite](engine::GameObject& root) {
        AddMaskedSprite(root, sprite, k_orbGlowSortingOrder);
        root.AddComponent<OrbsGlowComponent>();
    };
}

engine::ObjectTemplate::Builder ReferenceVaultBuilder(std::vector<OrbResource> table) {
    // The lambda is const, so each built object receives its own copy of the table while the
    // captured one stays intact for the next.
    return [table = std::move(table)](engine::GameObject& root) {
        root.SetName("ReferenceVault");
        auto& orbResources = root.AddComponent<OrbResources>();
        orbResources.m_orbResources = table;
        // The vault refers to the OrbResources on the same object, which is why that component is
        // added and filled first.
        root.AddComponent<battle::ReferenceVault>().m_orbResources = orbResources;
    };
}

engine::ObjectTemplate::Builder BackgroundBuilder(int world) {
    // A portrait screen's worth of picture behind the board.
    auto sprite = MakeSprite("BG_Battle_World" + std::to_string(world), 1080, 1920);
    return [sprite](engine::GameObject& root) {
        auto& renderer = root.AddComponent<engine::SpriteRenderer>();
        renderer.SetSprite(sprite);
        // Far below the orb glow at 2 and the orbs at 3, so the picture stays behind them.
        renderer.SetSortingOrder(-10);
    };
}

}  // namespace

std::string BoardTemplates::OrbSpriteName(OrbType orbType, ElementType elementType) {
    const int element = static_cast<int>(elementType);
    // A value outside the name table, such as a negative one, reads "None" instead of indexing
    // past the array.
    const std::string elementName =
        element >= 0 && element < static_cast<int>(k_elementNames.size()) ? k_elementNames[element] : "None";
    // Every name holds "Orb" and the element word, which colour it; the kind
    // word picks the shape. "Highlight" holds the word "light", so the rule
    // colours the Shadow highlight as Light.
    switch (orbType) {
    case OrbType::BoardOrb: return "BoardOrb_" + elementName;
    case OrbType::SpecialHorizontal: return "Orb_Horizontal_" + elementName;
    case OrbType::SpecialVertical: return "Orb_Vertical_" + elementName;
    case OrbType::SpecialCross: return "Orb_Cross_" + elementName;
    case OrbType::SpecialColorBomb: return "Orb_ColorBomb_" + elementName;
    case OrbType::HighlightOrb: return "Orb_Highlight_" + elementName;
    // A kind without its own case puts its number in the name, which keeps names of different
    // kinds distinct.
    default: return "Orb_" + std::to_string(static_cast<int>(orbType)) + "_" + elementName;
    }
}

// Each entry holds one sprite per element in enum order, so a sprite's index is its element's
// numeric value. Register relies on the board orbs coming first: it takes the first sprite of the
// first entry as the look of a new orb.
std::vector<OrbResource> BoardTemplates::OrbResourceTable() {
    std::vector<OrbResource> table;
    for (const auto& [label, orbType] : std::array<std::pair<const char*, OrbType>, 6>{{
             {"Board orbs", OrbType::BoardOrb},
             {"Horizontal specials", OrbType::SpecialHorizontal},
             {"Vertical specials", OrbType::SpecialVertical},
             {"Cross specials", OrbType::SpecialCross},
             {"Colour bombs", OrbType::SpecialColorBomb},
             {"Touch highlights", OrbType::HighlightOrb},
         }}) {
        const int pixels = orbType == OrbType::HighlightOrb ? k_highlightPixels : k_orbPixels;
        OrbResource entry{label, orbType, {}};
        // Count is the bound and gets no sprite of its own.
        for (int element = 0; element < static_cast<int>(ElementType::Count); ++element) {
            entry.m_orbsSprites.push_back(
                MakeSprite(OrbSpriteName(orbType, static_cast<ElementType>(element)), pixels, pixels));
        }
        table.push_back(std::move(entry));
    }
    return table;
}

std::string BoardTemplates::BackgroundPath(int world) { return "Board/Backgrounds/World" + std::to_string(world); }

// Worlds start at 1 but the list starts at 0, so world 3 sits at entry 2.
// BoardResources::LoadBackground looks it up as world - 1, and the order must stay ascending
// without gaps for that to hold.
std::vector<std::string> BoardTemplates::BackgroundPaths() {
    std::vector<std::string> paths;
    for (int world = 1; world <= k_worldCount; ++world) {
        paths.push_back(BackgroundPath(world));
    }
    return paths;
}

void BoardTemplates::Register(engine::ResourceRegistry& resources) {
    resources.RegisterTemplate(k_pairTilePath, TileBuilder("TilePair"));
    resources.RegisterTemplate(k_oddTilePath, TileBuilder("TileOdd"));
    // Built once and kept in a local because two templates use it: the orb template copies a
    // pointer to one sprite, and the vault then takes the whole table. The move into the vault has
    // to come last, since front() on the emptied vector would be invalid.
    std::vector<OrbResource> orbSprites = OrbResourceTable();
    // A new orb shows what its controller starts as: a plain Fire orb.
    resources.RegisterTemplate(k_orbPath, OrbBuilder(orbSprites.front().m_orbsSprites.front()));
    resources.RegisterTemplate(k_orbGlowPath, OrbGlowBuilder());
    resources.RegisterTemplate(k_referenceVaultPath, ReferenceVaultBuilder(std::move(orbSprites)));
    // Runs over the same worlds and the same BackgroundPath as BackgroundPaths, so each path in
    // the scenario list has a template registered under it.
    for (int world = 1; world <= k_worldCount; ++world) {
        resources.RegisterTemplate(BackgroundPath(world), BackgroundBuilder(world));
    }
    resources.RegisterAsset(k_scenariosPath,
                            std::make_shared<GameSceneScenarios>("GameSceneScenarios", BackgroundPaths()));
    // The function itself is passed as the builder. It loads other entries by path, including the
    // effect templates, so a board should be built only once Register has finished.
    resources.RegisterTemplate(k_boardPath, &BuildBoard);
    EffectTemplates::Register(resources);
}

void BoardTemplates::BuildBoard(engine::GameObject& root) {
    engine::ResourceRegistry& resources = root.GetEngine().Resources();
    root.SetName("Board");

    engine::GameObject& background = root.CreateChild("CNT_Background");
    engine::GameObject& helper = root.CreateChild("BoardHelper");
    // Half of the 7 by 5 board is 3.5 by 2.5, so the two helpers mark its upper left and upper
    // right corners around the root.
    helper.SetLocalPosition({-3.5f, 2.5f, 0.f});
    engine::GameObject& helper2 = root.CreateChild("BoardHelper2");
    helper2.SetLocalPosition({3.5f, 2.5f, 0.f});
    engine::GameObject& tiles = root.CreateChild("CNT_Tiles");
    engine::GameObject& orbs = root.CreateChild("CNT_Orbs");
    // Covers the 7 x 5 cells: orbs and effects show only there.
    engine::GameObject& mask = root.CreateChild("MSK_Board");
    // The scale follows the board's columns and rows; a different board size needs this and the
    // helper offsets changed together.
    mask.SetLocalScale({7.f, 5.f, 1.f});
    mask.AddComponent<engine::SpriteMask>().SetSprite(MakeSprite("MSK_Board", k_maskPixels, k_maskPixels));
    engine::GameObject& glow = root.CreateChild("IMG_OrbGlow");
    // The same order as k_orbGlowSortingOrder, one below the orbs. No sprite is set here, and the
    // object starts inactive.
    glow.AddComponent<engine::SpriteRenderer>().SetSortingOrder(2);
    glow.SetActive(false);

    auto& view = root.AddComponent<BoardView>();
    view.m_boardHelper = helper;
    view.m_boardHelper2 = helper2;
    view.m_tilesParent = tiles;
    view.m_orbsParent = orbs;
    view.m_backgroundContainer = background;
    view.m_orbGlow = glow;
    view.m_masks = {engine::Ref<engine::GameObject>(mask)};
    view.m_pairCellTemplate = resources.Load<engine::ObjectTemplate>(k_pairTilePath);
    view.m_oddCellTemplate = resources.Load<engine::ObjectTemplate>(k_oddTilePath);
    view.m_orbTemplate = resources.Load<engine::ObjectTemplate>(k_orbPath);

    auto& boardResources = root.AddComponent<BoardResources>();
    // Only the list of paths is attached here; the background itself is loaded later, when
    // LoadBackground runs for a given world.
    boardResources.m_scenarios = resources.Load<GameSceneScenarios>(k_scenariosPath);

    // Added last because it refers to the view and the resources made above. Its m_combatManager
    // is left unset, since the combat view is not part of this object.
    auto& controller = root.AddComponent<BoardController>();
    controller.m_boardView = view;
    controller.m_boardResources = boardResources;
    controller.m_orbsGlowTemplate = resources.Load<engine::ObjectTemplate>(k_orbGlowPath);
    controller.m_crossSpecialTemplate = resources.Load<engine::ObjectTemplate>(EffectTemplates::k_crossPath);
    controller.m_colorbombTemplate = resources.Load<engine::ObjectTemplate>(EffectTemplates::k_colorbombPath);
}

}  // namespace board
