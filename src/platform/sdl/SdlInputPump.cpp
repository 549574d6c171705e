/*
 * Polls SDL's queue and turns the events it knows into calls on the engine's input, screen and
 * application notices. Button, key, focus, pause and close state is remembered between events, so
 * a repeated or unmatched one changes nothing. Mouse motion is held back: only the newest position
 * is kept, and it goes out before the next left press or release, or at the end of the Pump.
 */
#include "platform/sdl/SdlInputPump.h"

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/SdlWindow.h"

namespace platform {

namespace {

// Both Enter keys give Return, so the caller sees them as one key; a key without a case gives
// nullopt and is ignored there.
std::optional<engine::KeyCode> KeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return engine::KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return engine::KeyCode::Return;
        case SDLK_BACKSPACE:
            return engine::KeyCode::Backspace;
        case SDLK_SPACE:
            return engine::KeyCode::Space;
        case SDLK_TAB:
            return engine::KeyCode::Tab;
        default:
            return std::nullopt;
    }
}

}  // namespace

SdlInputPump::SdlInputPump(engine::Engine& engine, SdlWindow& window) : m_engine(engine), m_window(window) {
    SyncScreenSize();
}

void SdlInputPump::SyncScreenSize() { engine::Screen::Of(m_engine).SetResolution(m_window.Width(), m_window.Height()); }

// SDL counts rows from the top, the engine from the bottom. In a window 960 high, pixel (0, 0)
// becomes (0.5, 959.5) and the bottom row, y = 959, becomes 0.5.
engine::Vector2 SdlInputPump::ScreenPoint(int x, int y, int windowHeight) {
    return {static_cast<float>(x) + 0.5f, static_cast<float>(windowHeight - y) - 0.5f};
}

void SdlInputPump::Pump(const std::function<void(const SDL_Event&)>& seen) {
    const SdlLibrary& sdl = m_window.Library();
    SDL_Event event;
    while (sdl.SDL_PollEvent(&event) == 1) {
        Handle(event);
        if (seen) seen(event);
    }
    // Motion still pending once the queue is empty goes out here, so `seen` can hear a motion
    // event before the engine has its position.
    FlushMotion();
}

void SdlInputPump::Handle(const SDL_Event& event) {
    engine::Input& input = engine::Input::Of(m_engine);
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !m_buttonDown) {
                // Sends the earlier motion first, so the engine gets move and press in the order
                // they happened.
                FlushMotion();
                m_buttonDown = true;
                input.MouseDown(ScreenPoint(event.button.x, event.button.y, m_window.Height()));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release that comes after LoseFocus cancelled the touch finds m_buttonDown false
            // and is dropped.
            if (event.button.button == SDL_BUTTON_LEFT && m_buttonDown) {
                FlushMotion();
                m_buttonDown = false;
                input.MouseUp(ScreenPoint(event.button.x, event.button.y, m_window.Height()));
            }
            break;
        case SDL_MOUSEMOTION:
            m_pendingMotion = ScreenPoint(event.motion.x, event.motion.y, m_window.Height());
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is not a new press: the engine's keys are down or up.
            if (const auto key = KeyOf(event.key.keysym.sym); key && event.key.repeat == 0) {
                const bool down = event.type == SDL_KEYDOWN;
                // Drops a press of a key already held and a release of one not held. With both
                // Enters down, the first release lets Return go and the second does nothing.
                if (m_keysDown.contains(*key) == down) break;
                if (down) {
                    m_keysDown.insert(*key);
                    input.KeyDown(*key);
                } else {
                    m_keysDown.erase(*key);
                    input.KeyUp(*key);
                }
            }
            break;
        case SDL_TEXTINPUT:
            input.TypeText(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event);
            break;
        case SDL_QUIT:
            RequestClose();
            break;
        default:
            break;
    }
}

void SdlInputPump::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            engine::Screen::Of(m_engine).SetResolution(event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (m_focused) LoseFocus();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // m_focused starts true, so a focus gain with no loss before it raises no notice.
            if (!m_focused) {
                m_focused = true;
                m_engine.NotifyApplicationFocus(true);
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            SetPaused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            SetPaused(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            RequestClose();
            break;
        default:
            break;
    }
}

void SdlInputPump::FlushMotion() {
    if (!m_pendingMotion) return;
    // With the button down this moves the touch, otherwise only the hover point.
    engine::Input::Of(m_engine).MouseMove(*m_pendingMotion);
    m_pendingMotion.reset();
}

void SdlInputPump::SetPaused(bool paused) {
    // A window minimised and then hidden pauses once, and the first restore or show resumes it.
    if (paused == m_paused) return;
    m_paused = paused;
    m_engine.NotifyApplicationPause(paused);
}

void SdlInputPump::LoseFocus() {
    m_focused = false;
    engine::Input& input = engine::Input::Of(m_engine);
    // The release may never come once another window has the pointer: a touch
    // the game would otherwise see held for ever.
    if (m_buttonDown) {
        // A move left pending would otherwise reach the engine after the cancel, at the next
        // FlushMotion.
        m_pendingMotion.reset();
        m_buttonDown = false;
        input.TouchCancel(engine::Input::k_mouseFingerId);
    }
    for (const engine::KeyCode key : m_keysDown) input.KeyUp(key);
    // Key-up events that arrive later for these keys find the set empty and are dropped.
    m_keysDown.clear();
    m_engine.NotifyApplicationFocus(false);
}

void SdlInputPump::RequestClose() {
    if (m_closeRequested) return;
    // Set before the handler runs, so a call that leads back here returns at once.
    m_closeRequested = true;
    if (m_onClose) m_onClose();
}

}  // namespace platform
