/*
 * Sizes a grid's cells once, at start, from the canvas width and the aspect of the main camera, or
 * of the screen when there is no main camera.
 */
#include "shell/widgets/AdaptCellSizeWithScreen.h"

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/input/Camera.h"
#include "engine/input/Screen.h"
#include "logging/Logger.h"

namespace shell {

void AdaptCellSizeWithScreen::Start() {
    engine::GameObject* canvas = m_canvas.Get();
    engine::GridLayoutGroup* grid = m_grid.Get();
    if (canvas == nullptr || grid == nullptr) {
        logging::Logger::Instance().Warning("AdaptCellSizeWithScreen: canvas or grid not set on " + GetGameObject().Path());
        return;
    }
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    const float aspect = camera != nullptr ? camera->Aspect() : engine::Screen::Of(GetEngine()).Aspect();
    const float width = canvas->UiRectSize().x;
    // Aspect is width over height, so dividing gives the height: a width of 1080 at aspect 0.5625
    // makes cells of 1080 by 1920.
    grid->SetCellSize({width, width / aspect});
}

void AdaptCellSizeWithScreen::RemapReferences(const engine::CloneMap& map) {
    m_canvas = map.Remap(m_canvas);
    m_grid = map.Remap(m_grid);
}

}  // namespace shell
