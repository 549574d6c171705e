#pragma once

namespace engine {
class GameObject;
}

namespace modes {

class MatchPopupController;
class WorldScreen;

// The world map's content under the "WorldMap" scene's canvas (1080 x 1920
// reference): the pager of world cards and one saga map per world between the bars,
// and the prefight popup "CNT_MatchPopup" on its own canvas above them, closed.
class WorldMapBuilder {
public:
    static constexpr int k_sortingOrder = 20;
    static WorldScreen& Build(engine::GameObject& canvas);
    // The prefight popup "CNT_MatchPopup", closed, on its own canvas at k_sortingOrder
    // under `canvas`; the battle scene places one too. Its backgrounds are the caller's.
    static MatchPopupController& BuildMatchPopup(engine::GameObject& canvas);
};

}  // namespace modes
