#pragma once

#include <functional>
#include <optional>
#include <set>

#include "engine/Vector.h"
#include "engine/input/Input.h"

union SDL_Event;

namespace engine {
class Engine;
}

namespace platform {

class SdlWindow;

// Turns SDL's events into the engine's input, as a phone would report them:
// - the left mouse button is the single touch (engine::Input's mouse finger),
//   in screen pixels with the origin at the bottom left; a pixel reads as its
//   centre, so (x, y) from the top left is (x + 0.5, height - y - 0.5);
// - Escape is the device back key; Return (either Enter), Backspace, Space and
//   Tab are the keys of the same name; typed text goes to engine::Input;
// - focus lost / gained raise the engine's focus notice false / true (a
//   touch still down is cancelled, held keys are let go); minimising or hiding
//   raises pause true, restoring or showing pause false, each change once;
// - a resize sets the engine's screen size; the canvases follow in the next frame;
// - closing the window (or SDL_QUIT) marks the run as asked to end and calls
//   the close handler once.
// Mouse motion is gathered per Pump: the engine takes one change per finger per
// frame, so every motion event of its own would trail the cursor further each frame.
class SdlInputPump {
public:
    SdlInputPump(engine::Engine& engine, SdlWindow& window);

    // Tells the screen the window's current size.
    void SyncScreenSize();

    // Handles every queued SDL event; `seen`, when given, hears each one after
    // it was handled (tests wait on it for what they caused).
    void Pump(const std::function<void(const SDL_Event&)>& seen = {});

    void SetCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }
    bool CloseRequested() const { return m_closeRequested; }

    // The engine's screen point for a window pixel given from the top left.
    static engine::Vector2 ScreenPoint(int x, int y, int windowHeight);

private:
    void Handle(const SDL_Event& event);
    void HandleWindowEvent(const SDL_Event& event);
    void FlushMotion();
    void SetPaused(bool paused);
    void LoseFocus();
    void RequestClose();

    engine::Engine& m_engine;
    SdlWindow& m_window;
    std::function<void()> m_onClose;
    std::optional<engine::Vector2> m_pendingMotion;
    bool m_buttonDown = false;
    // The keys reported down and not yet up.
    std::set<engine::KeyCode> m_keysDown;
    bool m_focused = true;
    bool m_paused = false;
    bool m_closeRequested = false;
};

}  // namespace platform
