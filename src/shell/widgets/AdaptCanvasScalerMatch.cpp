#include "shell/widgets/AdaptCanvasScalerMatch.h"

#include "engine/Engine.h"
#include "engine/input/Camera.h"
#include "engine/input/Screen.h"
#include "logging/Logger.h"

namespace shell {

namespace {

// The main camera's aspect; the screen's when the scene has no main camera.
float MainAspect(engine::Engine& engine) {
    if (const engine::Camera* camera = engine::Camera::Main(engine)) {
        return camera->Aspect();
    }
    return engine::Screen::Of(engine).Aspect();
}

}  // namespace

void AdaptCanvasScalerMatch::Start() {
    m_canvasScaler = GetComponent<engine::CanvasScaler>();
    m_canvas = GetComponent<engine::Canvas>();
    StartCoroutine(Adapt());
}

engine::Routine AdaptCanvasScalerMatch::Adapt() {
    const float aspect = MainAspect(GetEngine());
    if (engine::CanvasScaler* scaler = m_canvasScaler.Get()) {
        scaler->SetMatchWidthOrHeight(aspect <= k_9_16 ? 0.f : 1.f);
    } else {
        // Loaders wait on Loaded: without a scaler there is nothing to adapt, but they must not wait forever.
        logging::Logger::Instance().Warning("AdaptCanvasScalerMatch: no canvas scaler on " + GetGameObject().Path());
    }
    co_await engine::WaitForEndOfFrame{};
    m_loaded = true;
}

}  // namespace shell
