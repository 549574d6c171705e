#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"

namespace uitest {

// A 1080 x 1920 screen with one overlay canvas (one canvas unit = one pixel,
// the canvas centre at screen (540, 960)) and an event system.
class UiScene {
public:
    UiScene() {
        engine::Screen::Of(harness.GetEngine()).SetResolution(1080, 1920);
        harness->CreateObject("EventSystem").AddComponent<engine::EventSystem>();
        canvasObject = &harness->CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<engine::Canvas>();
        canvasObject->AddComponent<engine::GraphicRaycaster>();
    }

    // A rectangle centred at `center` (canvas units from the canvas centre),
    // with an image when `withImage`.
    engine::GameObject& Rect(const std::string& name, engine::Vector2 center, engine::Vector2 size,
                             engine::GameObject* parent = nullptr, bool withImage = true) {
        engine::GameObject& object = (parent != nullptr ? *parent : *canvasObject).CreateChild(name);
        object.UiRect().anchoredPosition = center;
        object.SetUiRectSize(size);
        if (withImage) {
            object.AddComponent<engine::Image>();
        }
        return object;
    }

    engine::Input& Input() { return engine::Input::Of(harness.GetEngine()); }
    // Screen pixels of a canvas point.
    static engine::Vector2 Screen(engine::Vector2 canvasPoint) { return {540.f + canvasPoint.x, 960.f + canvasPoint.y}; }

    engine::TestHarness harness;
    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
