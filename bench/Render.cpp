// One frame drawn offscreen by the software renderer at 540 x 960: the draw
// list built from the scene tree and painted into a surface. Scenarios: the
// "Splash" scene as the start-up builds it, and a built screen of the size of
// a lobby (300 images with sprite names and 200 labels on one canvas).

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Sprite.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"
#include "shell/SceneTable.h"
#include "shell/SplashManager.h"

namespace {

constexpr int k_width = 540;
constexpr int k_height = 960;

void RenderFrames(benchmark::State& state, engine::Engine& engine) {
    std::string error;
    const std::unique_ptr<platform::SceneRenderer> renderer = platform::SceneRenderer::Create({}, error);
    if (!renderer) throw std::runtime_error(error);
    const platform::SdlLibrary* sdl = platform::SdlLibrary::Get(error);  // the renderer has loaded it
    SDL_Surface* surface = sdl->SDL_CreateRGBSurfaceWithFormat(0, k_width, k_height, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer->Render(engine, surface);  // warm-up: the fonts open on first use
    for (auto _ : state) {
        renderer->Render(engine, surface);
        benchmark::DoNotOptimize(surface->pixels);
    }
    sdl->SDL_FreeSurface(surface);
}

void BM_RenderSplash(benchmark::State& state) {
    engine::TestHarness harness;
    engine::Screen::Of(harness.GetEngine()).SetResolution(k_width, k_height);
    shell::SceneTable::Register(harness->Scenes(), [](engine::Scene& scene) { shell::SplashManager::BuildScene(scene); });
    harness->Scenes().LoadSceneAsync("Splash");
    harness.RunFrames(2);
    RenderFrames(state, harness.GetEngine());
}

void BM_RenderLobbySizedScreen(benchmark::State& state) {
    engine::TestHarness harness;
    engine::Screen::Of(harness.GetEngine()).SetResolution(k_width, k_height);
    engine::GameObject& canvas = harness->Scenes().ActiveScene()->CreateObject("Canvas");
    shell::SceneTable::AddCanvas(canvas);
    for (int i = 0; i < 300; ++i) {
        engine::GameObject& object = canvas.CreateChild("Image" + std::to_string(i));
        object.UiRect().anchoredPosition = {static_cast<float>((i % 10) * 100 - 450), static_cast<float>((i / 10) * 60 - 900)};
        object.SetUiRectSize({i % 7 == 0 ? 240.f : 90.f, i % 7 == 0 ? 120.f : 50.f});
        object.AddComponent<engine::Image>().SetSprite(std::make_shared<engine::Sprite>(
            "icon_" + std::to_string(i % 40), nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f}));
    }
    for (int i = 0; i < 200; ++i) {
        engine::GameObject& object = canvas.CreateChild("Label" + std::to_string(i));
        object.UiRect().anchoredPosition = {static_cast<float>((i % 5) * 200 - 400), static_cast<float>((i / 5) * 45 - 900)};
        object.SetUiRectSize({190.f, 40.f});
        engine::Label& label = object.AddComponent<engine::Label>();
        label.SetText("Level <b>" + std::to_string(i) + "</b> reward");
        label.SetFontSize(28.f);
    }
    harness.RunFrames(2);
    RenderFrames(state, harness.GetEngine());
}

}  // namespace

BENCHMARK(BM_RenderSplash)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderLobbySizedScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
