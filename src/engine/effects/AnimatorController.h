#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"

namespace engine {

// A call that a clip makes at a moment of its timeline (seconds from the
// clip's start). The animator raises it to its listeners by function name.
struct AnimationEvent {
    float time = 0.f;
    std::string functionName;
};

// A state of a controller: the clip it plays. A clip length of 0 means the
// state has no clip (it reports no length and ends at once for exit times).
struct AnimatorState {
    std::string name;
    float clipLength = 0.f;  // seconds at speed 1
    bool loop = false;
    std::vector<AnimationEvent> events;
};

// A transition between states. It fires when its trigger is set (and is then
// consumed), or when the source state's normalised time reaches `exitTime`, or
// when both hold if both are given. An empty `from` is the "any state" source:
// those transitions are checked before the current state's own ones.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::string trigger;
    std::optional<float> exitTime;  // normalised: 1 = the end of the first play
};

// An animator controller asset: one layer of states, the first being the
// default state, and the transitions between them. Built in code by the
// asset set-up; a transition naming an unknown state, or with neither a
// trigger nor an exit time, is dropped with a logged error.
class AnimatorController : public Asset {
public:
    AnimatorController(std::string name, std::vector<AnimatorState> states, std::vector<AnimatorTransition> transitions);

    const std::vector<AnimatorState>& States() const { return m_states; }
    const std::vector<AnimatorTransition>& Transitions() const { return m_transitions; }
    // Null when the controller has no states.
    const AnimatorState* DefaultState() const { return m_states.empty() ? nullptr : &m_states.front(); }
    const AnimatorState* FindState(std::string_view name) const;

private:
    std::vector<AnimatorState> m_states;
    std::vector<AnimatorTransition> m_transitions;
};

}  // namespace engine
