#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Vector.h"

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger (or the mouse, see Input) as the game sees it during one frame.
// Positions are screen pixels, origin at the bottom left.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// Keys the game reads. Escape is the device's back key.
enum class KeyCode { Escape, Return, Backspace, Space, Tab };

// The touch and key feed: an engine service, advanced at the start of every
// frame (its input stage). Devices (the platform layer, a desktop window,
// tests) report changes at any time through the device-side calls; each
// finger and each key takes at most one change per frame, in the order
// reported, so a script may queue a whole gesture at once ("down, move, up")
// and see began, moved, ended on three consecutive frames. A finger that
// reported nothing new is stationary; an ended or cancelled touch is listed
// for one frame and then gone.
//
// The mouse counts as a touch with the finger id k_mouseFingerId (left button
// only), and the mouse-button queries read the first touch, whatever made it,
// so code written for either device works with both.
class Input {
public:
    static constexpr int k_mouseFingerId = -1;

    explicit Input(Engine& engine);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The engine's feed, made on first use.
    static Input& Of(Engine& engine);

    // --- device side ---
    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId);
    void TouchUp(int fingerId, Vector2 position);
    void TouchCancel(int fingerId);
    void MouseDown(Vector2 position) { TouchDown(k_mouseFingerId, position); }
    void MouseMove(Vector2 position);
    void MouseUp(Vector2 position) { TouchUp(k_mouseFingerId, position); }
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    // Down in the next frame, up in the one after.
    void PressKey(KeyCode key);
    // Characters typed on the keyboard (UTF-8), delivered in the next frame.
    void TypeText(std::string_view text) { m_pendingText.append(text); }

    // --- game side: the state of the current frame ---
    int TouchCount() const { return static_cast<int>(m_touches.size()); }
    // Touches in the order their fingers went down. Index must be below TouchCount.
    const Touch& GetTouch(int index) const { return m_touches.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& Touches() const { return m_touches; }
    bool GetKeyDown(KeyCode key) const;
    bool GetKey(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    // What was typed this frame (UTF-8); empty most frames.
    const std::string& InputString() const { return m_inputString; }
    // Button 0 only: the first touch.
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonUp(int button) const;
    // The first touch's position, else the last hover position.
    Vector2 MousePosition() const;

    // Off: while one finger is down, other fingers are ignored entirely.
    bool MultiTouchEnabled() const { return m_multiTouch; }
    void SetMultiTouchEnabled(bool enabled) { m_multiTouch = enabled; }

    // Drops every touch, key and pending change (a lost focus).
    void Reset();

private:
    enum class ChangeKind { Down, Move, Up, Cancel };
    struct TouchChange {
        int fingerId = 0;
        ChangeKind kind = ChangeKind::Down;
        Vector2 position;
        bool hasPosition = false;
    };
    struct KeyChange {
        KeyCode key = KeyCode::Escape;
        bool down = false;
    };
    struct KeyState {
        bool held = false;
        bool down = false;
        bool up = false;
    };

    void Advance();
    void ApplyChange(const TouchChange& change);
    Touch* FindTouch(int fingerId);
    KeyState& StateOf(KeyCode key) { return m_keys[static_cast<std::size_t>(key)]; }
    const KeyState& StateOf(KeyCode key) const { return m_keys[static_cast<std::size_t>(key)]; }

    Engine& m_engine;
    EventToken m_stageToken;
    std::vector<Touch> m_touches;
    std::vector<TouchChange> m_pendingTouches;
    std::vector<KeyChange> m_pendingKeys;
    KeyState m_keys[5];
    std::string m_pendingText;
    std::string m_inputString;
    Vector2 m_hoverPosition;
    bool m_multiTouch = true;
};

}  // namespace engine
