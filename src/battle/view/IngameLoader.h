#pragma once

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace shell {
class AdaptCanvasScalerMatch;
}

namespace battle {

class GameController;

// Starts the battle once the scene's canvas has adapted to the screen: the
// creature canvas takes the reference canvas's size and scale, then the
// controller that the match description's game type names runs its Init.
class IngameLoader : public shell::BaseComponent {
public:
    engine::Ref<GameController> m_gameController;
    engine::Ref<shell::AdaptCanvasScalerMatch> m_aspectRatioManager;
    engine::Ref<engine::GameObject> m_referenceCanvas;
    engine::Ref<engine::GameObject> m_aliensCanvas;

    // The controller's Init has been started and has finished.
    bool Started() const { return m_started; }

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine Load();
    engine::Routine StartController();

    bool m_started = false;
};

}  // namespace battle
