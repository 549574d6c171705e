#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/view/GameSceneScenarios.h"
#include "engine/Component.h"
#include "engine/ObjectTemplate.h"
#include "engine/Routine.h"
#include "engine/tween/Color.h"

namespace board {

// The per-world board assets: colours, decorations and the background, which
// is loaded asynchronously once per battle and released with the battle scene.
class BoardResources : public engine::Component {
public:
    // Loads the world's background into `backgroundAsync` and ends once the
    // load has finished; its completion starts unloading "LoadingScreen". World
    // 1 takes entry 0, world 2 entry 1, ...; any world without an entry takes
    // entry 0.
    engine::Routine LoadBackground(int world);
    const std::shared_ptr<engine::ObjectTemplate>& GetLoadedBackground() const { return backgroundAsync; }
    // None (logged) for a world outside the lists.
    std::optional<engine::Color> GetBoardColor(int world) const;
    std::shared_ptr<engine::ObjectTemplate> GetBoardDecoration(int world) const;

    std::vector<engine::Color> m_boardColors;
    std::vector<std::shared_ptr<engine::ObjectTemplate>> m_boardDecoration;
    std::shared_ptr<GameSceneScenarios> m_scenarios;
    std::shared_ptr<engine::ObjectTemplate> backgroundAsync;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BoardResources>(*this); }

protected:
    void OnDestroy() override;

private:
    // The path whose load this component holds, empty when none.
    std::string m_loadedPath;
};

}  // namespace board
