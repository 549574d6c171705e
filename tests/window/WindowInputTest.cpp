// The desktop window and its input pump under a real X server (the test's own
// Xvfb): what xdotool and Xlib do to the window must reach the engine as a
// phone's touch, back key, text, focus, pause, screen size and quit.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devbackend/DevBackend.h"
#include "engine/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollRect.h"
#include "platform/sdl/SdlInputPump.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/ScopedTempFolder.h"
#include "platform/Settings.h"
#include "shell/BackButtonManager.h"
#include "shell/ExitGamePopup.h"
#include "shell/GameApp.h"
#include "shell/ManageScenes.h"
#include "shell/widgets/AdaptCanvasScalerMatch.h"
#include "shell/widgets/ButtonEvents.h"
#include "ui/UiTestSupport.h"
#include "window/XTestServer.h"

namespace windowtest {
namespace {

using Clock = std::chrono::steady_clock;

// What the game saw of the touch, frame by frame.
struct TouchSeen {
    std::int64_t frame = 0;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    engine::Vector2 position;
};

// Adds one entry per touch per frame, so a finger held still keeps adding entries. The vector
// belongs to the test: `seen` must be set before the first frame runs, and a clone writes into the
// same vector.
class TouchLog : public engine::Component {
public:
    std::vector<TouchSeen>* seen = nullptr;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<TouchLog>(*this); }

protected:
    void Update() override {
        for (const engine::Touch& touch : engine::Input::Of(GetEngine()).Touches()) {
            seen->push_back({GetEngine().Clock().FrameCount(), touch.phase, touch.position});
        }
    }
};

// Keeps the notices in the order they came, so that comparing a whole vector checks their number
// and their order together.
class NoticeLog : public engine::Component {
public:
    std::vector<bool> focus;
    std::vector<bool> pause;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<NoticeLog>(*this); }
    void OnApplicationFocus(bool focused) override { focus.push_back(focused); }
    void OnApplicationPause(bool paused) override { pause.push_back(paused); }
};

// Xvfb, the window on it and the pump into a small UI scene (540 x 960 screen,
// one overlay canvas: canvas point (0, 0) is the window's centre).
class WindowInput : public ::testing::Test {
protected:
    // The order matters: the server must run before DISPLAY can name it, the variables must be set
    // before SDL opens its window, and the pump needs that window. A fatal failure here skips the
    // test's body, but TearDown still runs.
    void SetUp() override {
        const std::string started = xvfb.Start();
        ASSERT_EQ(started, "") << "the window tests need their own X server";
        ASSERT_NE(FindOnPath("xdotool"), "") << "xdotool is not installed (scripts/setup installs it)";
        ::setenv("DISPLAY", xvfb.DisplayName().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        std::string error;
        window = platform::SdlWindow::Open(platform::SdlWindowOptions{}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_EQ(platform::SdlWindow::VideoDriver(), "x11");
        // The X id is how xdotool and XClient, which are separate clients of the server, name this
        // window.
        xid = window->X11WindowId();
        ASSERT_NE(xid, 0ul);
        pump.emplace(scene.harness.GetEngine(), *window);
        pump->SetCloseHandler([this] { ++closeCalls; });
        // X gives the focus only to a viewable window, so the window must be shown before xdotool
        // asks for the focus.
        ASSERT_TRUE(PumpUntil(WindowEvent(SDL_WINDOWEVENT_SHOWN))) << "the window never showed";
        Xdo({"windowfocus", std::to_string(xid)});
        // SDL may have taken the focus itself as the window appeared.
        ASSERT_TRUE(PumpUntil([](const SDL_Event&) { return false; }, [this] { return HasFocus(); }))
            << "the window never took the focus";
        // Off every control, and away from the window's centre, where the pointer starts.
        MoveTo({1, 1});
    }

    // The pump goes before the window it was built on, and the window before the server: Xlib's
    // default answer to a lost connection is to end the process.
    void TearDown() override {
        pump.reset();
        window.reset();
        xvfb.Stop();
    }

    // SDL_Event is a union, so the type is compared first and the member is read only when it is
    // the one in use.
    static std::function<bool(const SDL_Event&)> WindowEvent(Uint8 kind) {
        return [kind](const SDL_Event& event) { return event.type == SDL_WINDOWEVENT && event.window.event == kind; };
    }
    static std::function<bool(const SDL_Event&)> EventOf(Uint32 type) {
        return [type](const SDL_Event& event) { return event.type == type; };
    }
    static std::function<bool(const SDL_Event&)> KeyEvent(Uint32 type, SDL_Keycode key) {
        return [type, key](const SDL_Event& event) { return event.type == type && event.key.keysym.sym == key; };
    }

    // SDL changes this flag while it handles events, so the answer moves on only as the pump runs.
    bool HasFocus() const {
        return (window->Library().SDL_GetWindowFlags(window->Handle()) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    // Pumps SDL's events into the engine until one matches (or `reached`
    // holds), for at most 5 s of real time.
    bool PumpUntil(const std::function<bool(const SDL_Event&)>& match, const std::function<bool()>& reached = {}) {
        // Events taken by one call are gone for the next, so a test waits for the result of each
        // action before it starts another. The clock is the real one, because the X server and
        // xdotool are other processes that the engine's fake clock does not drive.
        const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
        bool arrived = false;
        while (!arrived && Clock::now() < end) {
            // Once an event has matched, `match` is not called again, though the pump still
            // finishes its round. A predicate that gathers state, as the typed text's does,
            // therefore stops at its match.
            pump->Pump([&](const SDL_Event& event) { arrived = arrived || match(event); });
            arrived = arrived || (reached && reached());
            if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return arrived;
    }

    void Xdo(const std::vector<std::string>& arguments) {
        const std::string failed = RunXdotool(arguments);
        ASSERT_EQ(failed, "");
    }

    // Frames on the fake clock, with the window drawn and shown as karvo does.
    void Frames(int count = 3) {
        // This steps and draws but pumps nothing: input reaches the engine only through PumpUntil
        // or a direct Pump. The surface is asked for again in each frame because SDL's window
        // surface becomes invalid when the window changes size.
        for (int i = 0; i < count; ++i) {
            scene.harness.Step();
            if (SDL_Surface* surface = window->Surface()) {
                platform::SdlWindow::ClearSurface(surface);
                window->Present();
            }
        }
    }

    // Window pixel (from the top left) of a canvas point.
    static std::pair<int, int> Pixel(engine::Vector2 canvasPoint) {
        // Canvas y grows upwards and pixel y downwards, both measured here from the centre of 540
        // x 960: (-60, 110) becomes pixel (210, 370). It holds only while the window has that size
        // and one canvas unit is one pixel.
        return {270 + static_cast<int>(canvasPoint.x), 480 - static_cast<int>(canvasPoint.y)};
    }

    // The pointer must not be at this pixel already: SDL reports no motion when the position stays
    // the same, and the wait would run out.
    void MoveTo(std::pair<int, int> pixel) {
        Xdo({"mousemove", "--window", std::to_string(xid), std::to_string(pixel.first), std::to_string(pixel.second)});
        ASSERT_TRUE(PumpUntil([pixel](const SDL_Event& event) {
            return event.type == SDL_MOUSEMOTION && event.motion.x == pixel.first && event.motion.y == pixel.second;
        })) << "no motion to " << pixel.first << ", " << pixel.second;
        Frames();
    }
    // The frames after the event let the engine see the finger go down before anything else
    // happens, so a press and its release never share a frame.
    void Press() {
        Xdo({"mousedown", "1"});
        ASSERT_TRUE(PumpUntil(EventOf(SDL_MOUSEBUTTONDOWN)));
        Frames();
    }
    void Release() {
        Xdo({"mouseup", "1"});
        ASSERT_TRUE(PumpUntil(EventOf(SDL_MOUSEBUTTONUP)));
        Frames();
    }
    void Click(std::pair<int, int> pixel) {
        MoveTo(pixel);
        Press();
        Release();
    }
    // Waits for the key's release, which comes after its press, so both have been pumped by the
    // time the frames run.
    void Key(const std::string& name, SDL_Keycode key) {
        Xdo({"key", name});
        ASSERT_TRUE(PumpUntil(KeyEvent(SDL_KEYUP, key))) << name;
        Frames();
    }

    engine::Engine& Engine() { return scene.harness.GetEngine(); }

    XvfbServer xvfb;
    std::unique_ptr<platform::SdlWindow> window;
    // Declared before the pump and so destroyed after it, since the pump is built on this scene's
    // engine.
    uitest::UiScene scene;
    std::optional<platform::SdlInputPump> pump;
    unsigned long xid = 0;
    int closeCalls = 0;
};

TEST_F(WindowInput, AClickReachesTheButtonOnce) {
    engine::GameObject& object = scene.Rect("Play", {0.f, 100.f}, {200.f, 80.f});
    int clicks = 0;
    object.AddComponent<engine::Button>().OnClick().Add([&clicks] { ++clicks; });
    Frames();

    // Off the button's middle but still inside it: the button spans x -100 to 100 and y 60 to 140.
    Click(Pixel({-60.f, 110.f}));
    EXPECT_EQ(clicks, 1);
    // A press beside it is no click.
    Click(Pixel({0.f, -200.f}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowInput, ADragArrivesAsBeganMovedEndedInSeparateFramesAndScrollsAView) {
    engine::GameObject& view = scene.Rect("View", {0.f, 0.f}, {400.f, 600.f});
    engine::GameObject& content = scene.Rect("Content", {0.f, 0.f}, {400.f, 2000.f}, &view);
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.SetContent(&content);
    scroll.SetHorizontal(false);
    // Without limits the content is neither clamped nor pulled back at the edges, so its final
    // position shows the whole drag.
    scroll.SetMovementType(engine::ScrollRect::MovementType::Unrestricted);
    std::vector<TouchSeen> seen;
    // Added before the pointer moves, so that hovering would be recorded if it counted as a touch.
    scene.canvasObject->AddComponent<TouchLog>().seen = &seen;
    Frames();

    // Canvas y -100 and 150 are pixel rows 580 and 330, a drag of 250 pixels upwards.
    const std::pair<int, int> from = Pixel({0.f, -100.f});
    const std::pair<int, int> to = Pixel({0.f, 150.f});
    MoveTo(from);
    ASSERT_TRUE(seen.empty()) << "hovering is no touch";
    Press();
    MoveTo(to);
    Release();

    // The pump's own conversion gives the expected positions, so the test compares like with like
    // instead of repeating the flip of y.
    const engine::Vector2 start = platform::SdlInputPump::ScreenPoint(from.first, from.second, 960);
    const engine::Vector2 end = platform::SdlInputPump::ScreenPoint(to.first, to.second, 960);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().phase, engine::TouchPhase::Began);
    EXPECT_EQ(seen.front().position, start);
    EXPECT_EQ(seen.back().phase, engine::TouchPhase::Ended);
    EXPECT_EQ(seen.back().position, end);
    std::vector<TouchSeen> moved;
    for (const TouchSeen& touch : seen) {
        if (touch.phase == engine::TouchPhase::Moved) moved.push_back(touch);
        // Each step runs three frames, so the finger also rests between events. It may rest only
        // where it was pressed or where it was moved to, never in between.
        if (touch.phase == engine::TouchPhase::Stationary) {
            EXPECT_TRUE(touch.position == start || touch.position == end);
        }
    }
    ASSERT_EQ(moved.size(), 1u) << "one motion between press and release";
    EXPECT_EQ(moved[0].position, end);
    // Strictly increasing frames: a press, move and release folded into one frame would leave a
    // scroll view nothing to follow.
    EXPECT_LT(seen.front().frame, moved[0].frame);
    EXPECT_LT(moved[0].frame, seen.back().frame);
    // The content follows the finger: up by the drag's height.
    EXPECT_NEAR(content.UiRect().anchoredPosition.y, end.y - start.y, 0.01f);
}

TEST_F(WindowInput, AHeldPressArrivesAsALongPress) {
    engine::GameObject& object = scene.Rect("Creature", {0.f, 0.f}, {160.f, 160.f});
    auto& events = object.AddComponent<shell::ButtonEvents>();
    int longDown = 0, longUp = 0, clicks = 0;
    events.onLongPressDown.Add([&] { ++longDown; });
    events.onLongPressUp.Add([&] { ++longUp; });
    events.onClick.Add([&] { ++clicks; });
    Frames();

    MoveTo(Pixel({0.f, 0.f}));
    Press();
    EXPECT_EQ(longDown, 0) << "not before the hold time";
    // This runs on the fake clock. The three frames after the press are too short for a hold, and
    // 0.3 s more is enough.
    scene.harness.RunFor(0.3);
    EXPECT_EQ(longDown, 1);
    Release();
    EXPECT_EQ(longUp, 1);
    // A release that ends a long press must not count as a click as well.
    EXPECT_EQ(clicks, 0);
}

TEST_F(WindowInput, EscapeReachesTheBackButtonStack) {
    auto& back = Engine().CreateObject("BackButton").AddComponent<shell::BackButtonManager>();
    int closed = 0;
    // The stored action must run once for the whole key stroke, not once for the press and again
    // for the release.
    back.StoreBackAction([&closed] { ++closed; });
    Frames();

    Key("Escape", SDLK_ESCAPE);
    EXPECT_EQ(closed, 1);
}

TEST_F(WindowInput, TypedTextBackspaceAndEnterReachTheFocusedField) {
    engine::GameObject& object = scene.Rect("Name", {0.f, 200.f}, {400.f, 80.f});
    auto& field = object.AddComponent<engine::InputField>();
    std::vector<std::string> submitted;
    field.OnSubmit().Add([&submitted](const std::string& text) { submitted.push_back(text); });
    Frames();

    Xdo({"type", "ignored"});  // not focused yet
    Frames();
    // Frames pumps nothing, so the earlier keystrokes reach the engine during this click's first
    // wait, ahead of the press that focuses the field. The empty text below shows that they were
    // dropped.
    Click(Pixel({0.f, 200.f}));
    ASSERT_TRUE(field.IsFocused());
    EXPECT_EQ(field.Text(), "");

    Xdo({"type", "--delay", "20", "Karvo 7x"});
    std::string typed;
    // Text comes in several SDL_TEXTINPUT events, so the pieces are joined until the whole string
    // is there. On a timeout the message shows how much arrived.
    ASSERT_TRUE(PumpUntil([&typed](const SDL_Event& event) {
        if (event.type == SDL_TEXTINPUT) typed += event.text.text;
        return typed == "Karvo 7x";
    })) << typed;
    Frames();
    EXPECT_EQ(field.Text(), "Karvo 7x");
    Key("BackSpace", SDLK_BACKSPACE);
    EXPECT_EQ(field.Text(), "Karvo 7");
    Key("Return", SDLK_RETURN);
    // Exactly one submission, carrying the text as it stood after the backspace.
    EXPECT_EQ(submitted, std::vector<std::string>{"Karvo 7"});
}

TEST_F(WindowInput, AResizeReachesTheScreenAndTheCanvasScalerInTheNextFrame) {
    auto& scaler = scene.canvasObject->AddComponent<engine::CanvasScaler>();
    scaler.SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1080.f, 1920.f});
    // A match of 1 scales by height alone: 960 / 1920 gives 0.5, whatever the width.
    scaler.SetMatchWidthOrHeight(1.f);
    Frames();
    EXPECT_FLOAT_EQ(scene.canvas->ScaleFactor(), 960.f / 1920.f);

    Xdo({"windowsize", std::to_string(xid), "600", "1300"});
    // Waits for the event with both new sizes, so an earlier size change cannot satisfy it.
    ASSERT_TRUE(PumpUntil([](const SDL_Event& event) {
        return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
               event.window.data1 == 600 && event.window.data2 == 1300;
    }));
    // A single step, because the new size must be there in the very next frame and not some frames
    // later.
    scene.harness.Step();
    EXPECT_EQ(engine::Screen::Of(Engine()).Width(), 600);
    EXPECT_EQ(engine::Screen::Of(Engine()).Height(), 1300);
    EXPECT_FLOAT_EQ(scene.canvas->ScaleFactor(), 1300.f / 1920.f) << "still matching height";
    SDL_Surface* surface = window->Surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 600);
    EXPECT_EQ(surface->h, 1300);

    // Narrower than 0.56: a match rule started now takes the width.
    auto& adapt = scene.canvasObject->AddComponent<shell::AdaptCanvasScalerMatch>();
    // 600 / 1300 is about 0.46, below the limit, so the match becomes 0 and the scale 600 / 1080,
    // about 0.56. Matching height would have given about 0.68.
    Frames();
    EXPECT_TRUE(adapt.Loaded());
    EXPECT_EQ(scaler.MatchWidthOrHeight(), 0.f);
    EXPECT_FLOAT_EQ(scene.canvas->ScaleFactor(), 600.f / 1080.f);
}

TEST_F(WindowInput, FocusTakenAndGivenBackThenUnmapAndMapRaiseFocusAndPause) {
    auto& log = scene.canvasObject->AddComponent<NoticeLog>();
    // Opens its own connection through DISPLAY, which SetUp has set by now.
    XClient x;
    ASSERT_TRUE(x.Connected());
    Frames();

    // A finger down when the focus goes is lifted without a click, not held for ever.
    MoveTo(Pixel({0.f, 0.f}));
    Press();
    ASSERT_EQ(engine::Input::Of(Engine()).TouchCount(), 1);
    ASSERT_TRUE(x.TakeFocus());
    ASSERT_TRUE(PumpUntil(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
    Frames();
    EXPECT_EQ(log.focus, std::vector<bool>{false});
    EXPECT_EQ(engine::Input::Of(Engine()).TouchCount(), 0);
    // The mouse button is still down on the X server after the touch was lifted. Letting it go now
    // must neither start a touch nor end one a second time.
    Release();
    EXPECT_EQ(engine::Input::Of(Engine()).TouchCount(), 0);
    Xdo({"windowfocus", std::to_string(xid)});
    ASSERT_TRUE(PumpUntil(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)));
    Frames();
    EXPECT_EQ(log.focus, (std::vector<bool>{false, true}));
    // Losing the focus while the window stays visible is no pause; only hiding the window is.
    EXPECT_EQ(log.pause, std::vector<bool>{});

    ASSERT_TRUE(x.Unmap(xid));
    ASSERT_TRUE(PumpUntil(WindowEvent(SDL_WINDOWEVENT_HIDDEN)));
    Frames();
    EXPECT_EQ(log.pause, std::vector<bool>{true}) << "hidden and minimised are one pause";
    ASSERT_TRUE(x.Map(xid));
    ASSERT_TRUE(PumpUntil(WindowEvent(SDL_WINDOWEVENT_SHOWN)));
    Frames();
    EXPECT_EQ(log.pause, (std::vector<bool>{true, false}));
}

TEST_F(WindowInput, TheCloseRequestAsksToQuitOnce) {
    XClient x;
    ASSERT_TRUE(x.Connected());
    ASSERT_TRUE(x.SendCloseRequest(xid));
    ASSERT_TRUE(PumpUntil(WindowEvent(SDL_WINDOWEVENT_CLOSE)));
    // One more round after the close event, to show that the handler is not called again and that
    // the request stays noted.
    pump->Pump();
    EXPECT_TRUE(pump->CloseRequested());
    EXPECT_EQ(closeCalls, 1);
}

// The whole game in the window, against the development backend in this
// process: the window's close request ends the run the way the exit popup's
// "exit game" does, and everything shuts down cleanly after it.
TEST_F(WindowInput, TheCloseRequestEndsTheGameRunAsExitGameDoes) {
    // Locals are destroyed in reverse order: the app goes first, then the backend it talks to,
    // then the folder that holds its data.
    platform::ScopedTempFolder folder;
    devbackend::DevBackend backend(devbackend::DevBackendOptions{KARVO_FIXTURES_DIR});
    ASSERT_EQ(backend.Start(), "");
    platform::Settings settings;
    settings.gateway = backend.BaseUrl();
    settings.applicationVersion = "1.0.0";
    settings.applicationId = "com.karvo.client";
    settings.dataFolder = folder.Path().string();
    // The backend runs in this process and is reached over plain HTTP on the loopback address.
    settings.allowLoopbackHttp = true;
    shell::GameApp app(Engine(), settings, shell::GamePlatform::Desktop(Engine(), settings));
    // Replaces the counting handler from SetUp. The quit hook is looked up when the close request
    // comes, and nothing happens if none is set.
    pump->SetCloseHandler([this] {
        if (const auto& hook = shell::ExitGamePopup::QuitHookOf(Engine()); hook.quit) hook.quit();
    });
    app.Start();
    // Frames as karvo runs them, with real time for the backend to answer.
    const auto runUntil = [&](const std::function<bool()>& done) {
        // Up to 30 s of real time, since the answers come from real requests. The condition is
        // asked once more at the end, so success on the last turn still counts.
        const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
        while (!done() && Clock::now() < end) {
            pump->Pump();
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    // The scene being there is not enough: the switch to it must be over too, so that the close
    // request meets a settled game.
    ASSERT_TRUE(runUntil([this] {
        return Engine().Scenes().GetSceneByName("WorldMap") != nullptr && !shell::ManageScenes::IsSwitching();
    })) << "the game did not reach the world map";
    // Shows that the later true comes from the close request and not from the start-up.
    ASSERT_FALSE(app.QuitRequested());

    XClient x;
    ASSERT_TRUE(x.SendCloseRequest(xid));
    EXPECT_TRUE(runUntil([&] { return app.QuitRequested(); }));
    EXPECT_TRUE(pump->CloseRequested());
}

}  // namespace
}  // namespace windowtest
