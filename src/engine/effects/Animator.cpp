/*
 * Plays a controller's states along a timeline in seconds. SetTrigger just records a request and
 * Play enters a state at once, while Advance does the timed work: it looks for a trigger
 * transition first, then spends the tick's time, stopping at due exits and raising the clip events
 * passed on the way. State changes go through Enter or EnterDefault, and both raise m_entries,
 * which is how RaiseEvents notices that a handler has moved the animator. The state pointer refers
 * into the controller, so a change of controller must be followed by a new entry.
 */
#include "engine/effects/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "logging/Logger.h"

namespace engine {

namespace {

// Exit-time transitions taken in one pass, so that a ring of zero-length
// states cannot hold up the frame.
constexpr int k_maxTransitionsPerPass = 16;
// Loops of one clip whose events are raised in one pass; a longer frame skips the rest.
constexpr double k_maxLoopsPerPass = 1000.0;

// Looks the name up one by one and appends it when it is new, so a name has one entry and the last
// value wins.
template <class T>
void SetParameter(std::vector<std::pair<std::string, T>>& list, std::string_view name, T value) {
    for (auto& entry : list) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    list.emplace_back(std::string(name), value);
}

template <class T>
T GetParameter(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    for (const auto& entry : list) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return T{};
}

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) : m_controller(std::move(controller)) {
    // Frame -1 lies before any counted frame, so the first pass already gives the state its time.
    EnterDefault(-1);
}

// Members not named here take their defaults: the copy has no parameters and no triggers.
// EnterDefault then sets the state pointer from the shared controller.
Animator::Animator(const Animator& other) : Component(other), m_controller(other.m_controller), m_speed(other.m_speed) {
    EnterDefault(-1);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // This may free the old controller while m_state still points into it, so nothing may read the
    // state before EnterDefault has replaced it.
    m_controller = std::move(controller);
    m_triggers.clear();
    EnterDefault(IsActiveAndEnabled() ? RequestFrame(*this) : -1);
}

bool Animator::HasState(std::string_view stateName) const {
    return m_controller && m_controller->FindState(stateName) != nullptr;
}

// ---------------------------------------------------------------- parameters

void Animator::SetTrigger(std::string_view name) {
    // The frame tells Advance whether the trigger came in the tick it is handling. Setting a
    // trigger again refreshes the frame instead of adding a second entry.
    const std::int64_t frame = IsActiveAndEnabled() ? RequestFrame(*this) : -1;
    for (Trigger& trigger : m_triggers) {
        if (trigger.name == name) {
            trigger.setFrame = frame;
            return;
        }
    }
    m_triggers.push_back({std::string(name), frame});
}

void Animator::ResetTrigger(std::string_view name) {
    std::erase_if(m_triggers, [name](const Trigger& trigger) { return trigger.name == name; });
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::any_of(m_triggers.begin(), m_triggers.end(), [name](const Trigger& trigger) { return trigger.name == name; });
}

void Animator::SetBool(std::string_view name, bool value) { SetParameter(m_bools, name, value); }
bool Animator::GetBool(std::string_view name) const { return GetParameter(m_bools, name); }
void Animator::SetInteger(std::string_view name, int value) { SetParameter(m_integers, name, value); }
int Animator::GetInteger(std::string_view name) const { return GetParameter(m_integers, name); }
void Animator::SetFloat(std::string_view name, float value) { SetParameter(m_floats, name, value); }
float Animator::GetFloat(std::string_view name) const { return GetParameter(m_floats, name); }

// The comparison is false for not-a-number too, so that also ends up as 0.
void Animator::SetSpeed(float speed) { m_speed = speed > 0.f ? speed : 0.f; }

// ---------------------------------------------------------------- states

void Animator::Play(std::string_view stateName, float normalizedTime) {
    const AnimatorState* state = m_controller ? m_controller->FindState(stateName) : nullptr;
    if (state == nullptr || !IsActiveAndEnabled()) {
        const char* reason = !m_controller        ? "it has no controller"
                             : state == nullptr   ? "the state does not exist"
                                                  : "it is not active";
        logging::Logger::Instance().Warning("Animator on '" + GetGameObject().Path() + "': cannot play state '" +
                                            std::string(stateName) + "': " + reason);
        return;
    }
    // A value above 1 starts in a later play: 1.5 on a 2 s clip gives 3 s. Infinite or
    // not-a-number input starts at 0.
    const double start = std::isfinite(normalizedTime) ? std::max(0.f, normalizedTime) * static_cast<double>(state->clipLength) : 0.0;
    Enter(*state, start, RequestFrame(*this));
}

AnimatorStateInfo Animator::CurrentStateInfo() const {
    AnimatorStateInfo info;
    if (m_state == nullptr) {
        return info;
    }
    info.name = m_state->name;
    info.length = m_state->clipLength;
    info.loop = m_state->loop;
    info.hasClip = m_state->clipLength > 0.f;
    if (info.hasClip) {
        // At 5 s into a 2 s clip this gives 2.5, halfway through the third play. The state time is
        // not wrapped or held at the clip's end, so the value grows past 1 for a clip that does
        // not loop as well.
        info.normalizedTime = static_cast<float>(m_stateTime / static_cast<double>(m_state->clipLength));
    }
    return info;
}

void Animator::EnterDefault(std::int64_t entryFrame) {
    const AnimatorState* state = m_controller ? m_controller->DefaultState() : nullptr;
    if (state == nullptr) {
        m_state = nullptr;
        m_stateTime = 0.0;
        // Counted even though no state is entered, so that a RaiseEvents call under way stops when
        // its handler takes the controller away.
        ++m_entries;
        return;
    }
    Enter(*state, 0.0, entryFrame);
}

// Entering the state that is already current is a full restart: time, fresh flag and count change
// just as for another state.
void Animator::Enter(const AnimatorState& state, double time, std::int64_t entryFrame) {
    m_state = &state;
    m_stateTime = time;
    m_freshEntry = true;
    m_entryFrame = entryFrame;
    ++m_entries;
}

// Needs a current state. It checks source and trigger but leaves the exit time to the caller.
bool Animator::Applies(const AnimatorTransition& transition) const {
    return (transition.from.empty() || transition.from == m_state->name) &&
           (transition.trigger.empty() || IsTriggerSet(transition.trigger));
}

const AnimatorTransition* Animator::FindTriggerTransition() const {
    // "Any state" transitions first, then the current state's own, each in declaration order.
    for (const bool anyState : {true, false}) {
        for (const AnimatorTransition& transition : m_controller->Transitions()) {
            // Without an exit time a transition must have a trigger, as the controller drops those
            // with neither, so a match here means that a trigger is set.
            if (transition.from.empty() == anyState && !transition.exitTime && Applies(transition)) {
                return &transition;
            }
        }
    }
    return nullptr;
}

// The first match in order wins, even if a later one would be due sooner.
const AnimatorTransition* Animator::FindExitTransition(double time, double& firesAt) const {
    for (const bool anyState : {true, false}) {
        for (const AnimatorTransition& transition : m_controller->Transitions()) {
            if (transition.from.empty() != anyState || !transition.exitTime || !Applies(transition)) {
                continue;
            }
            const double exitAt = std::max(0.0, static_cast<double>(*transition.exitTime)) * static_cast<double>(m_state->clipLength);
            if (exitAt <= time + k_effectTimeSlack) {
                // With a 2 s clip and exit time 0.75 the exit is due at 1.5 s. If its trigger is
                // first set when the state is at 3 s, it fires at 3 s, since state time must not
                // run backwards.
                firesAt = std::max(exitAt, m_stateTime);
                return &transition;
            }
        }
    }
    return nullptr;
}

// The frame is read before the entry is erased; -1 comes back when the trigger is no longer set.
std::int64_t Animator::ConsumeTrigger(std::string_view name) {
    std::int64_t setFrame = -1;
    for (const Trigger& trigger : m_triggers) {
        if (trigger.name == name) {
            setFrame = trigger.setFrame;
        }
    }
    ResetTrigger(name);
    return setFrame;
}

bool Animator::RaiseEvents(double from, double to) {
    const double length = m_state->clipLength;
    // The flag is used up by the first pass over the state, even when there are no events, so
    // later passes leave out their start time.
    const bool inclusive = m_freshEntry;
    m_freshEntry = false;
    if (!(length > 0.0) || m_state->events.empty() || to < from) {
        return true;
    }
    // A count is compared rather than the state pointer, because a handler may play the same state
    // again.
    const std::uint64_t entries = m_entries;
    const AnimatorState& state = *m_state;
    double firstLoop = 0.0;
    double lastLoop = 0.0;
    if (state.loop) {
        // For a 2 s clip going from 3.5 to 4.5 the loops are 1 and 2. An event at 0.25 falls at
        // 2.25 and 4.25, and just the second lies in the span.
        firstLoop = std::floor(from / length);
        lastLoop = std::min(std::floor(to / length), firstLoop + k_maxLoopsPerPass);
    }
    for (double loop = firstLoop; loop <= lastLoop; loop += 1.0) {
        for (const AnimationEvent& event : state.events) {
            double at = std::clamp(static_cast<double>(event.time), 0.0, length);
            if (state.loop && at >= length) {
                continue;  // the end of a loop is the start of the next
            }
            at += loop * length;
            // The lower limit has the same slack as the upper limit of the pass before, so an
            // event close to the border is not raised twice.
            const bool after = inclusive ? at >= from - k_effectTimeSlack : at > from + k_effectTimeSlack;
            if (after && at <= to + k_effectTimeSlack) {
                // A copy: a handler may swap the controller that holds the event.
                const AnimationEvent raised = event;
                OnAnimationEvent.Invoke(raised);
                // Must come straight after the handler: once the entry count has changed, `state`
                // and `event` may belong to a controller that is gone.
                if (m_entries != entries) {
                    return false;
                }
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- frame loop

void Animator::OnEnable() {
    m_triggers.clear();
    EnterDefault(RequestFrame(*this));
}

void Animator::Advance(const EffectTick& tick) {
    if (m_state == nullptr) {
        return;
    }
    // One trigger-only transition at most is taken per pass; other set triggers wait for the next
    // one.
    if (const AnimatorTransition* transition = FindTriggerTransition()) {
        const std::int64_t setFrame = ConsumeTrigger(transition->trigger);
        // A trigger set earlier in this frame counts its time from the end of the frame.
        Enter(*m_controller->FindState(transition->to), 0.0, setFrame == tick.frame ? tick.frame : -1);
    }
    // Leaves the fresh flag alone, so events at the entry time wait for the first pass that
    // counts.
    if (tick.frame <= m_entryFrame) {
        return;
    }
    double remaining = tick.deltaTime * static_cast<double>(m_speed);
    // Each step runs to the next exit or to the end of the time. With an exit at 1 s, a state at
    // 0.9 s and 0.25 s to spend, events up to 1 s are raised and the next state gets 0.15 s. Time
    // left after the last permitted step is dropped.
    for (int step = 0; step < k_maxTransitionsPerPass; ++step) {
        const double from = m_stateTime;
        const double to = from + remaining;
        double firesAt = 0.0;
        const AnimatorTransition* exit = FindExitTransition(to, firesAt);
        const double reached = exit != nullptr ? firesAt : to;
        // Set before the events are raised, so handlers read the time at the end of the stretch,
        // not that of their event.
        m_stateTime = reached;
        // A handler's jump stands and the rest of the tick is dropped. Going on would also use
        // `exit`, which may point into a replaced controller.
        if (!RaiseEvents(from, reached)) {
            return;
        }
        if (exit == nullptr) {
            return;
        }
        // Handlers may have changed the triggers the transition relied on;
        // the exit was due when its moment came, so it is taken all the same.
        if (!exit->trigger.empty()) {
            ConsumeTrigger(exit->trigger);
        }
        remaining = to - reached;
        Enter(*m_controller->FindState(exit->to), 0.0, -1);
    }
}

}  // namespace engine
