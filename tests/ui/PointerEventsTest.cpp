/*
 * Feeds touches to the input and checks which objects hear which pointer events, and in what
 * order. Probes on two separate rectangles, A and B, write to one shared log, so the order across
 * objects shows as well as the order on each. Touches are queued first and take effect as frames
 * run, so each test steps enough frames before it reads the log or a click count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ScrollRect.h"

namespace {

using engine::GameObject;
using engine::PointerEventData;
using engine::Vector2;

// Records every pointer event on its object as "<object>:<event>".
class PointerProbe : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler,
                     public engine::IPointerEnterHandler,
                     public engine::IPointerExitHandler {
public:
    explicit PointerProbe(std::vector<std::string>& log) : m_log(log) {}
    void OnPointerDown(PointerEventData&) override { Record("down"); }
    void OnPointerUp(PointerEventData&) override { Record("up"); }
    void OnPointerClick(PointerEventData&) override { Record("click"); }
    void OnPointerEnter(PointerEventData&) override { Record("enter"); }
    void OnPointerExit(PointerEventData&) override { Record("exit"); }

private:
    // Both probes append to the fixture's one vector, which they hold by reference; the object's
    // name tells their entries apart.
    void Record(const char* event) { m_log.push_back(GetGameObject().Name() + ":" + event); }
    std::vector<std::string>& m_log;
};

class PointerEvents : public ::testing::Test {
protected:
    PointerEvents()
        : a(scene.Rect("A", {-200.f, 0.f}, {200.f, 200.f})), b(scene.Rect("B", {200.f, 0.f}, {200.f, 200.f})) {
        a.AddComponent<PointerProbe>(log);
        b.AddComponent<PointerProbe>(log);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            scene.harness.Step();
        }
    }

    // `a` and `b` are built from `scene` in the constructor's initialisers, so it must be declared
    // before them.
    uitest::UiScene scene;
    std::vector<std::string> log;
    GameObject& a;
    GameObject& b;
    const Vector2 onA = uitest::UiScene::Screen({-200.f, 0.f});
    const Vector2 onB = uitest::UiScene::Screen({200.f, 0.f});
};

TEST_F(PointerEvents, TapGivesEnterDownUpClickExitOverTwoFrames) {
    scene.Input().TouchDown(0, onA);
    scene.Input().TouchUp(0, onA);
    Frames(1);
    // Down and up were both queued before this frame, yet only the press shows: the release waits
    // for the next frame, so a tap shorter than a frame is still seen as pressed.
    EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:down"}));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:down", "A:up", "A:click", "A:exit"}));
}

TEST_F(PointerEvents, ReleaseOnAnotherObjectClicksNothing) {
    // B is moved next to A (A ends at x = -100, B starts at -90).
    b.UiRect().anchoredPosition = {10.f, 0.f};
    scene.Input().TouchDown(0, uitest::UiScene::Screen({-105.f, 0.f}));
    scene.Input().TouchMove(0, uitest::UiScene::Screen({-85.f, 0.f}));
    scene.Input().TouchUp(0, uitest::UiScene::Screen({-85.f, 0.f}));
    Frames(3);
    // A, where the press began, gets the "up" although the finger is over B by then. Neither
    // object gets a click, because press and release hit different ones.
    EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:down", "A:exit", "B:enter", "A:up", "B:exit"}));
}

TEST_F(PointerEvents, CancelledTouchReleasesWithoutClick) {
    scene.Input().TouchDown(0, onB);
    scene.Input().TouchCancel(0);
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter", "B:down", "B:up", "B:exit"}));
}

TEST_F(PointerEvents, DraggingAScrollViewTakesThePressAway) {
    GameObject& view = scene.Rect("View", {0.f, -500.f}, {400.f, 200.f});
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    GameObject& content = scene.Rect("Content", {}, {1200.f, 200.f}, &view);
    scroll.SetContent(&content);
    scroll.SetVertical(false);
    GameObject& item = scene.Rect("Item", {}, {100.f, 100.f}, &content);
    int clicks = 0;
    item.AddComponent<engine::Button>().OnClick().AddListener([&clicks] { ++clicks; });

    const Vector2 start = uitest::UiScene::Screen({0.f, -500.f});
    // The item spans x -50 to 50 and moves with the content, so the finger is still over it at the
    // release. The missing click therefore comes from the drag, not from letting go elsewhere.
    scene.Input().TouchDown(0, start);
    scene.Input().TouchMove(0, start + Vector2{-50.f, 0.f});
    scene.Input().TouchUp(0, start + Vector2{-50.f, 0.f});
    Frames(3);
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(content.UiRect().anchoredPosition.x, -50.f);
    // Content of 1200 in a view of 400 can travel 800 and starts centred with 400 hidden on the
    // left; 50 more gives 450 / 800 = 0.5625.
    EXPECT_GT(scroll.HorizontalNormalizedPosition(), 0.5f);
}

TEST_F(PointerEvents, InteractableOffButtonIgnoresClicks) {
    auto& button = a.AddComponent<engine::Button>();
    int clicks = 0;
    button.OnClick().AddListener([&clicks] { ++clicks; });
    button.SetInteractable(false);
    scene.Input().TouchDown(0, onA);
    scene.Input().TouchUp(0, onA);
    Frames(2);
    EXPECT_EQ(clicks, 0);
    button.SetInteractable(true);
    scene.Input().TouchDown(0, onA);
    scene.Input().TouchUp(0, onA);
    Frames(2);
    // The listener stayed attached throughout, so a count of 1 also shows that the ignored tap was
    // not kept for later.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
