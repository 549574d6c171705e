/*
 * Turns device reports that arrive at any moment into a state that changes once per frame. The
 * device-side calls append to pending queues; Advance, run in the engine's Input stage, ages the
 * listed touches, applies at most one change per finger and per key, and publishes the typed text.
 * The touch, key and mouse-button queries read only that published state, so code running between
 * two Advance calls gets the same answers unless Reset is called. The hover position is the
 * exception: MouseMove can write it at once.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

namespace {

// Applies the first pending change of each source (finger or key) and keeps
// the later ones, in order, for the frames after.
template <class Change, class KeyOf, class Apply>
void ApplyFirstPerSource(std::vector<Change>& pending, KeyOf keyOf, Apply apply) {
    // With pending changes 1 down, 2 down, 1 move, 1 up, this call applies the two downs and
    // leaves 1 move, 1 up; the next call applies the move and the one after it the up.
    std::vector<Change> waiting;
    // pending.front() is only named for its type and never evaluated, so an empty queue is fine
    // here.
    std::vector<decltype(keyOf(pending.front()))> changed;
    for (const Change& change : pending) {
        if (std::find(changed.begin(), changed.end(), keyOf(change)) != changed.end()) {
            waiting.push_back(change);
            continue;
        }
        // The source counts as changed even if apply ignores the change, so an ignored report
        // still uses up that source's turn for the frame.
        changed.push_back(keyOf(change));
        apply(change);
    }
    // The queue is replaced only after the loop. apply must not add to pending: that could
    // invalidate the iteration, and the addition would be overwritten here.
    pending = std::move(waiting);
}

}  // namespace

Input::Input(Engine& engine) : m_engine(engine) {
    m_stageToken = engine.AddStageHandler(FrameStage::Input, [this] { Advance(); });
}

// The handler captured this, so it has to be removed before the object goes; the engine must
// therefore still be alive at this point.
Input::~Input() { m_engine.RemoveStageHandler(m_stageToken); }

Input& Input::Of(Engine& engine) {
    if (Input* existing = engine.Services().Find<Input>()) {
        return *existing;
    }
    return engine.Services().Emplace<Input>(engine);
}

void Input::TouchDown(int fingerId, Vector2 position) { m_pendingTouches.push_back({fingerId, ChangeKind::Down, position, true}); }
void Input::TouchMove(int fingerId, Vector2 position) { m_pendingTouches.push_back({fingerId, ChangeKind::Move, position, true}); }
// hasPosition is false here, so ApplyChange keeps the touch's last position instead of jumping to
// the zero vector stored as a filler.
void Input::TouchUp(int fingerId) { m_pendingTouches.push_back({fingerId, ChangeKind::Up, {}, false}); }
void Input::TouchUp(int fingerId, Vector2 position) { m_pendingTouches.push_back({fingerId, ChangeKind::Up, position, true}); }
void Input::TouchCancel(int fingerId) { m_pendingTouches.push_back({fingerId, ChangeKind::Cancel, {}, false}); }

void Input::MouseMove(Vector2 position) {
    // Dragging with the button down moves the mouse touch; hovering only moves the pointer.
    const bool pressed = std::any_of(m_touches.begin(), m_touches.end(), [](const Touch& t) { return t.fingerId == k_mouseFingerId; }) ||
                         std::any_of(m_pendingTouches.begin(), m_pendingTouches.end(),
                                     [](const TouchChange& c) { return c.fingerId == k_mouseFingerId; });
    // The queue is searched as well as the list, because a mouse down reported since the last
    // Advance is not a listed touch yet.
    if (pressed) {
        TouchMove(k_mouseFingerId, position);
    } else {
        m_hoverPosition = position;
    }
}

void Input::KeyDown(KeyCode key) { m_pendingKeys.push_back({key, true}); }
void Input::KeyUp(KeyCode key) { m_pendingKeys.push_back({key, false}); }

void Input::PressKey(KeyCode key) {
    // Both changes are queued together; the limit of one change per key and frame is what spreads
    // them over two frames.
    KeyDown(key);
    KeyUp(key);
}

bool Input::GetKeyDown(KeyCode key) const { return StateOf(key).down; }
bool Input::GetKey(KeyCode key) const { return StateOf(key).held; }
bool Input::GetKeyUp(KeyCode key) const { return StateOf(key).up; }

// New touches are added at the back and removal keeps the order, so front() is the touch that has
// been down longest.
bool Input::GetMouseButtonDown(int button) const { return button == 0 && !m_touches.empty() && m_touches.front().phase == TouchPhase::Began; }

bool Input::GetMouseButton(int button) const {
    return button == 0 && !m_touches.empty() && m_touches.front().phase != TouchPhase::Ended &&
           m_touches.front().phase != TouchPhase::Canceled;
}

bool Input::GetMouseButtonUp(int button) const {
    return button == 0 && !m_touches.empty() &&
           (m_touches.front().phase == TouchPhase::Ended || m_touches.front().phase == TouchPhase::Canceled);
}

Vector2 Input::MousePosition() const { return m_touches.empty() ? m_hoverPosition : m_touches.front().position; }

// Held keys and touches vanish without an up or a cancelled phase. The hover position and the
// multi-touch setting are kept.
void Input::Reset() {
    m_touches.clear();
    m_pendingTouches.clear();
    m_pendingKeys.clear();
    m_pendingText.clear();
    m_inputString.clear();
    for (KeyState& state : m_keys) {
        state = {};
    }
}

// The pointer leads into m_touches and is valid only until a touch is added or removed.
Touch* Input::FindTouch(int fingerId) {
    auto it = std::find_if(m_touches.begin(), m_touches.end(), [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    return it == m_touches.end() ? nullptr : &*it;
}

void Input::Advance() {
    // Runs before new changes are applied, so a touch that ends below stays listed until the next
    // Advance. It also lets a queued up and down of one finger give a new Began, as the old touch
    // is gone by then.
    std::erase_if(m_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& touch : m_touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = {};
    }

    ApplyFirstPerSource(m_pendingTouches, [](const TouchChange& c) { return c.fingerId; },
                        [this](const TouchChange& c) { ApplyChange(c); });
    // Remembers where the first touch was, so MousePosition stays there once the last finger has
    // been removed.
    if (!m_touches.empty()) {
        m_hoverPosition = m_touches.front().position;
    }

    // down and up last one frame, while held carries over until the opposite change arrives.
    for (KeyState& state : m_keys) {
        state.down = false;
        state.up = false;
    }
    ApplyFirstPerSource(m_pendingKeys, [](const KeyChange& c) { return c.key; }, [this](const KeyChange& change) {
        KeyState& state = StateOf(change.key);
        // A repeated down for a held key, or an up for a key that is not held, changes nothing and
        // raises no flag.
        if (change.down && !state.held) {
            state.held = true;
            state.down = true;
        } else if (!change.down && state.held) {
            state.held = false;
            state.up = true;
        }
    });
    // Text is not spread over frames: everything typed since the last Advance arrives together.
    // The clear matters because a moved-from string has unspecified contents.
    m_inputString = std::move(m_pendingText);
    m_pendingText.clear();
}

void Input::ApplyChange(const TouchChange& change) {
    Touch* touch = FindTouch(change.fingerId);
    switch (change.kind) {
        case ChangeKind::Down:
            if (touch != nullptr) {
                // A second down without an up: the finger simply moved there.
                touch->deltaPosition = change.position - touch->position;
                touch->position = change.position;
                touch->phase = touch->deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
            } else if (m_multiTouch || m_touches.empty()) {
                // With multi-touch off, a finger refused here never gets a Touch, so its later
                // moves and its up find nothing and are dropped too.
                m_touches.push_back({change.fingerId, change.position, {}, TouchPhase::Began, 1});
            }
            break;
        case ChangeKind::Move:
            if (touch != nullptr) {
                touch->deltaPosition = change.position - touch->position;
                touch->position = change.position;
                touch->phase = touch->deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
            }
            break;
        case ChangeKind::Up:
        case ChangeKind::Cancel:
            if (touch != nullptr) {
                if (change.hasPosition) {
                    touch->deltaPosition = change.position - touch->position;
                    touch->position = change.position;
                }
                touch->phase = change.kind == ChangeKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            break;
    }
}

}  // namespace engine
