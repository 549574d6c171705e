#pragma once

#include <string>
#include <vector>

namespace engine {
class GameObject;
class ResourceRegistry;
}  // namespace engine

namespace board {

// The board's scene content, built in code: the board object, its two tiles,
// the world backgrounds and their list. Placeholder art: the sprites are named
// for the desktop renderer's colour rule.
struct BoardTemplates {
    static constexpr const char* k_boardPath = "Board/Board";
    static constexpr const char* k_pairTilePath = "Board/Tiles/TilePair";
    static constexpr const char* k_oddTilePath = "Board/Tiles/TileOdd";
    // The orb, registered with the orb views; the board takes it when present.
    static constexpr const char* k_orbPath = "Board/Orb";
    static constexpr const char* k_scenariosPath = "Board/GameSceneScenarios";
    // Tiles are 200 x 200 pixels: 2 x 2 units before the layout scales them.
    static constexpr int k_tilePixels = 200;
    // One background per world of the fixture tables.
    static constexpr int k_worldCount = 2;

    // Registers every template above and the background list.
    static void Register(engine::ResourceRegistry& resources);
    // Fills `root` as the board object "Board": BoardView, BoardController and
    // BoardResources with the reference points, the tile and anchor parents,
    // the mask, the highlight and the background container.
    static void BuildBoard(engine::GameObject& root);
    static std::string BackgroundPath(int world);
    static std::vector<std::string> BackgroundPaths();
};

}  // namespace board
