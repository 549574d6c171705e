#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/view/InputManager.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "shell/AnalyticsHooks.h"

namespace boardinput_test {

inline std::string CellName(board::Vector2Integer cell) {
    return std::to_string(cell.x) + "," + std::to_string(cell.y);
}

// The input component over a square screen of 1024 pixels, seen by a camera
// tagged "MainCamera" that shows 16 x 16 scene units, so every position used
// here survives the screen round trip exactly. The markers put the board's
// cells one unit wide, cell (x, y) centred on scene (x - 3, y - 2). Events and
// tracked actions land in `events` in the order raised, with the fixture
// tables loaded (k_SingleTapDelay 0.25 s). Built in a harness of its own, or
// in one the test already runs (another rig's).
class InputRig {
public:
    static constexpr int k_finger = 0;

    explicit InputRig(engine::TestHarness* harness = nullptr)
        : m_harness(harness != nullptr ? *harness : m_own.emplace()) {
        const auto loaded = data::PropsData::Instance().LoadProps(data::testing::FixtureTablesText());
        if (!loaded) throw std::runtime_error(loaded.Message());
        engine::Engine& engine = m_harness.GetEngine();
        engine.MakeCurrent();
        engine::Screen::Of(engine).SetResolution(1024, 1024);
        engine::GameObject& cameraObject = engine.CreateObject("Main Camera");
        cameraObject.SetTag(engine::Camera::k_mainCameraTag);
        cameraObject.SetPosition(engine::Vector3{0.f, 0.f, -10.f});
        camera = &cameraObject.AddComponent<engine::Camera>();
        camera->SetOrthographicSize(8.f);
        camera->SetAspect(1.f);

        engine::GameObject& board = engine.CreateObject("Board");
        engine::GameObject& helper = engine.CreateObject("BoardHelper", &board);
        helper.SetPosition(engine::Vector3{-3.5f, 2.5f, 0.f});
        engine::GameObject& helper2 = engine.CreateObject("BoardHelper2", &board);
        helper2.SetPosition(engine::Vector3{3.5f, 2.5f, 0.f});
        input = &board.AddComponent<board::InputManager>();
        input->m_boardHelper = &helper;
        input->m_boardHelper2 = &helper2;

        input->OnHightlightBegan.Add(
            [this](board::Vector2Integer cell) { events.push_back("began " + CellName(cell)); });
        input->OnHighlightEnded.Add([this] { events.push_back("ended"); });
        input->OnSwap.Add([this](board::Vector2Integer from, board::Vector2Integer to) {
            events.push_back("swap " + CellName(from) + ">" + CellName(to));
        });
        input->OnDoubleClick.Add([this](board::Vector2Integer cell) { events.push_back("double " + CellName(cell)); });
        shell::AnalyticsHooks::Of(engine).SendAction = [this](const std::string& action, const std::string& trigger,
                                                              const std::string& type) {
            tracked.push_back(action + " " + trigger + " " + type);
            events.push_back("tracked " + GestureOf(action));
        };
        m_harness.RunFrames(1);
    }
    ~InputRig() { data::PropsData::Instance().Reset(); }

    // A touch's action without its prefix and its held milliseconds, "3.1.3.1"
    // for "section.match.user.touch.3.1.3.1.120".
    static std::string GestureOf(const std::string& action) {
        const std::string prefix = "section.match.user.touch.";
        if (action.rfind(prefix, 0) != 0) return action;
        const std::string rest = action.substr(prefix.size());
        return rest.substr(0, rest.rfind('.'));
    }

    engine::TestHarness& Harness() { return m_harness; }
    engine::Input& Feed() { return engine::Input::Of(m_harness.GetEngine()); }

    engine::Vector2 ScreenOf(engine::Vector2 scene) const {
        const engine::Vector3 screen = camera->WorldToScreenPoint(engine::Vector3{scene.x, scene.y, 0.f});
        return {screen.x, screen.y};
    }
    static engine::Vector2 CentreOf(board::Vector2Integer cell) {
        return {static_cast<float>(cell.x - 3), static_cast<float>(cell.y - 2)};
    }

    // Each gesture step takes one frame.
    void Down(engine::Vector2 scene) {
        Feed().TouchDown(k_finger, ScreenOf(scene));
        m_harness.Step();
    }
    void MoveTo(engine::Vector2 scene) {
        Feed().TouchMove(k_finger, ScreenOf(scene));
        m_harness.Step();
    }
    void Up() {
        Feed().TouchUp(k_finger);
        m_harness.Step();
    }
    void Cancel() {
        Feed().TouchCancel(k_finger);
        m_harness.Step();
    }

    engine::Camera* camera = nullptr;
    board::InputManager* input = nullptr;
    std::vector<std::string> events;
    // "action trigger type"
    std::vector<std::string> tracked;

private:
    std::optional<engine::TestHarness> m_own;
    engine::TestHarness& m_harness;
};

}  // namespace boardinput_test
