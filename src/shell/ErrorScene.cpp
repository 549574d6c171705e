/*
 * Lays out a full-screen notice from canvas objects and hands its retry button to the error
 * manager. Register gives the scene manager Build under the scene's name, and Build gets its
 * layout from BuildNotice. BuildNotice attaches no click handler: it returns the button, so that
 * the caller decides what a click does.
 */
#include "shell/ErrorScene.h"

#include <string>

#include "backend/ErrorManager.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/Localize.h"
#include "shell/SceneTable.h"
#include "shell/UiParts.h"

namespace shell {

void ErrorScene::Register(engine::SceneManager& scenes) { scenes.Register(std::string(k_name), &Build); }

void ErrorScene::Build(engine::Scene& scene) {
    // The notice comes first because the manager is given the address of a button that must
    // already exist.
    engine::Button& retry = BuildNotice(scene, "#connection_error", "#connection_error_restart", "#generic_retry");
    scene.CreateObject("ErrorManager").AddComponent<backend::ErrorManager>().SetRetryButton(&retry);
}

engine::Button& ErrorScene::BuildNotice(engine::Scene& scene, std::string_view title, std::string_view message,
                                        std::string_view buttonText) {
    scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();

    engine::GameObject& canvasObject = scene.CreateObject("Canvas");
    SceneTable::AddCanvas(canvasObject);
    canvasObject.AddComponent<engine::GraphicRaycaster>();
    // The notice's texts are keys, translated when the scene starts.
    canvasObject.AddComponent<Localize>();

    engine::GameObject& background = canvasObject.CreateChild("Background");
    SceneTable::Stretch(background);
    background.AddComponent<engine::Image>().SetColor({0.08f, 0.08f, 0.12f, 1.f});

    UiParts::AddLabel(UiParts::Child(canvasObject, "Title", {0.f, 320.f}, {900.f, 160.f}), title, 72.f);
    // An empty message creates no object at all. Title and button have fixed positions, so they do
    // not move to close the gap.
    if (!message.empty()) {
        UiParts::AddLabel(UiParts::Child(canvasObject, "Message", {0.f, 100.f}, {900.f, 240.f}), message, 48.f)
            .SetWordWrapping(true);
    }

    engine::GameObject& buttonObject = UiParts::Child(canvasObject, "RetryButton", {0.f, -320.f}, {520.f, 160.f});
    buttonObject.AddComponent<engine::Image>().SetColor(SceneTable::k_buttonColor);
    engine::Button& button = buttonObject.AddComponent<engine::Button>();
    // The label is a child stretched over the button, so it follows the button's 520 x 160 area
    // instead of having a size of its own.
    engine::GameObject& buttonLabel = buttonObject.CreateChild("Text");
    SceneTable::Stretch(buttonLabel);
    UiParts::AddLabel(buttonLabel, buttonText, 56.f);
    return button;
}

}  // namespace shell
