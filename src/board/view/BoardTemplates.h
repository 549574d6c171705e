#pragma once

#include <string>
#include <vector>

#include "board/rules/ElementType.h"
#include "board/rules/OrbType.h"
#include "board/view/OrbResource.h"

namespace engine {
class GameObject;
class ResourceRegistry;
}  // namespace engine

namespace board {

// The board's scene content, built in code: the board object, its two tiles,
// the orb and its glow, the orb sprite table, the world backgrounds and their
// list. Placeholder art: the sprites are named for the desktop renderer's
// colour and shape rule (engine/draw/PlaceholderArt.h).
struct BoardTemplates {
    static constexpr const char* k_boardPath = "Board/Board";
    static constexpr const char* k_pairTilePath = "Board/Tiles/TilePair";
    static constexpr const char* k_oddTilePath = "Board/Tiles/TileOdd";
    // One orb: its sprite renderer on the orb object itself, OrbView and OrbController.
    static constexpr const char* k_orbPath = "Board/Orb";
    // The glow a cell's orb shows when the cell goes (OrbsGlowComponent).
    static constexpr const char* k_orbGlowPath = "Board/OrbGlow";
    // The scene's registry with the orb sprite table in its OrbResources slot.
    static constexpr const char* k_referenceVaultPath = "Board/ReferenceVault";
    static constexpr const char* k_scenariosPath = "Board/GameSceneScenarios";
    // Tiles are 200 x 200 pixels: 2 x 2 units before the layout scales them.
    static constexpr int k_tilePixels = 200;
    // An orb hangs under an anchor of scale 0.5: 180 pixels are 0.9 of a cell,
    // so neighbours keep a gap. The glow shows a little around the orb.
    static constexpr int k_orbPixels = 180;
    static constexpr int k_orbGlowPixels = 220;
    // The touch highlight hangs under the board at scale 1: a ring just
    // larger than an orb.
    static constexpr int k_highlightPixels = 110;
    // The board's mask: one unit, its object scaled to the 7 x 5 cells.
    static constexpr int k_maskPixels = 100;
    // One background per world of the fixture tables.
    static constexpr int k_worldCount = 2;

    // Registers every template above and the background list.
    static void Register(engine::ResourceRegistry& resources);
    // Fills `root` as the board object "Board": BoardView, BoardController and
    // BoardResources with the reference points, the tile and anchor parents,
    // the mask, the highlight and the background container.
    static void BuildBoard(engine::GameObject& root);
    // Five sprites, one per element in element order, for each orb type the
    // board asks for.
    static std::vector<OrbResource> OrbResourceTable();
    static std::string OrbSpriteName(OrbType orbType, ElementType elementType);
    static std::string BackgroundPath(int world);
    static std::vector<std::string> BackgroundPaths();
};

}  // namespace board
