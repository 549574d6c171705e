#include <gtest/gtest.h>

#include "board/view/BoardTemplates.h"
#include "board/view/BoardView.h"
#include "board/view/OrbController.h"
#include "engine/GameObject.h"
#include "engine/input/Camera.h"
#include "engine/testing/TestHarness.h"
#include "render/PixelHarness.h"

namespace render {
namespace {

// The board from its templates, drawn offscreen: a 200 x 200 frame seeing
// 10 x 10 world units, so the 7 x 5 board and the row above it are in view.
class BoardPixels : public testing::Test {
protected:
    BoardPixels() : m_pixels(m_harness.GetEngine(), 200, 200) {
        engine::Engine& engine = m_harness.GetEngine();
        engine.MakeCurrent();
        engine::GameObject& cameraObject = m_harness->CreateObject("Camera");
        cameraObject.SetTag(engine::Camera::k_mainCameraTag);
        cameraObject.SetPosition({0.f, 0.f, -10.f});
        cameraObject.AddComponent<engine::Camera>().SetOrthographicSize(5.f);
        board::BoardTemplates::Register(engine.Resources());
        auto source = engine.Resources().Load<engine::ObjectTemplate>(board::BoardTemplates::k_boardPath);
        m_view = engine.Instantiate(*source).GetComponent<board::BoardView>();
        m_view->InstantiateCells(5, 7);
    }

    engine::TestHarness m_harness;
    PixelHarness m_pixels;
    board::BoardView* m_view = nullptr;
};

// A refill waits one cell above its anchor before it falls in: the board's
// mask keeps it out of sight there.
TEST_F(BoardPixels, AnOrbOneCellAboveTheTopRowDrawsNoPixelWhileOneOnTheTopRowDoes) {
    board::OrbController* onTop = m_view->InstantiateOrb(2, 4);
    board::OrbController* above = m_view->InstantiateOrb(4, 4);
    ASSERT_NE(onTop, nullptr);
    ASSERT_NE(above, nullptr);
    above->GetGameObject().SetLocalPosition({0.f, m_view->CellDistance(), 0.f});
    m_harness.Step();
    m_pixels.Render();
    EXPECT_TRUE(m_pixels.Shows(onTop->GetGameObject()));
    EXPECT_FALSE(m_pixels.Shows(above->GetGameObject()));
}

}  // namespace
}  // namespace render
