#include "shell/SceneTable.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "shell/ErrorScene.h"
#include "shell/LoadingManager.h"
#include "shell/UpdateScene.h"

namespace shell {
namespace {

// Above every screen of the scenes it covers.
constexpr int k_loadingSortingOrder = 100;

engine::Label& AddLabel(engine::GameObject& parent, const char* name, engine::Vector2 position) {
    engine::GameObject& object = parent.CreateChild(name);
    object.UiRect().anchoredPosition = position;
    object.SetUiRectSize({900.f, 120.f});
    engine::Label& label = object.AddComponent<engine::Label>();
    label.SetAlignment(engine::TextAlignment::Center);
    label.SetRaycastTarget(false);
    return label;
}

}  // namespace

void SceneTable::BuildEmpty(engine::Scene& scene) { scene.CreateObject(scene.Name() + "Root"); }

LoadingManager& SceneTable::AddLoadingBar(engine::GameObject& canvasObject) {
    engine::GameObject& bar = canvasObject.CreateChild("ProgressBar");
    bar.UiRect().anchoredPosition = {0.f, -700.f};
    bar.SetUiRectSize({800.f, 40.f});
    // Pivot at the left end, so scaling the bar fills it from the left.
    bar.UiRect().pivot = {0.f, 0.5f};
    engine::GameObject& fill = bar.CreateChild("Progress");
    fill.SetUiRectSize({60.f, 60.f});
    fill.UiRect().anchorMin = {1.f, 0.5f};
    fill.UiRect().anchorMax = {1.f, 0.5f};

    LoadingManager& loading = canvasObject.AddComponent<LoadingManager>();
    loading.m_levelProgressParent = &bar;
    loading.m_levelProgress = &fill;
    loading.m_loadingText = &AddLabel(canvasObject, "LoadingText", {0.f, -620.f});
    return loading;
}

void SceneTable::BuildLoadingScreen(engine::Scene& scene) {
    engine::GameObject& canvasObject = scene.CreateObject("Canvas_Loading");
    canvasObject.AddComponent<engine::Canvas>().SetSortingOrder(k_loadingSortingOrder);
    engine::GameObject& pictures = canvasObject.CreateChild("LoadingCnt");
    LoadingManager& loading = AddLoadingBar(canvasObject);
    loading.m_loadingCnt = &pictures;
    loading.m_flavorText = &AddLabel(canvasObject, "FlavorText", {0.f, -800.f});
}

void SceneTable::Register(engine::SceneManager& scenes, engine::SceneBuilder splash) {
    scenes.Register("LoadingScreen", &BuildLoadingScreen);
    for (const char* name :
         {"Settings", "WorldMap", "SquadScreen", "Shop", "Battle", "HatchScreen", "Game", "Login", "Inventory"}) {
        scenes.Register(name, &BuildEmpty);
    }
    ErrorScene::Register(scenes);
    UpdateScene::Register(scenes);
    scenes.Register("Splash", splash ? std::move(splash) : engine::SceneBuilder(&BuildEmpty));
}

}  // namespace shell
