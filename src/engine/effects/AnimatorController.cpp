/*
 * Holds the states and filters the transitions once, at construction, so that an animator can
 * follow what is left without checking it again.
 */
#include "engine/effects/AnimatorController.h"

#include <algorithm>
#include <utility>

#include "logging/Logger.h"

namespace engine {

AnimatorController::AnimatorController(std::string name, std::vector<AnimatorState> states,
                                       std::vector<AnimatorTransition> transitions)
    : Asset(std::move(name)), m_states(std::move(states)) {
    // The states are already stored by the initialiser list, which FindState relies on here.
    for (AnimatorTransition& transition : transitions) {
        const bool knownEnds = (transition.from.empty() || FindState(transition.from) != nullptr) &&
                               FindState(transition.to) != nullptr;
        // Without a condition the transition would fire on every frame.
        const bool hasCondition = !transition.trigger.empty() || transition.exitTime.has_value();
        // The animator dereferences the target state unchecked, so a transition with an unknown
        // target must not get past this test.
        if (!knownEnds || !hasCondition) {
            logging::Logger::Instance().Error("AnimatorController '" + Name() + "': transition from '" +
                                              transition.from + "' to '" + transition.to +
                                              (knownEnds ? "' has no trigger and no exit time" : "' names an unknown state") +
                                              "; dropped");
            continue;
        }
        m_transitions.push_back(std::move(transition));
    }
}

// With duplicate names the first state wins. The pointer refers into m_states, which no method
// changes after construction, so it must not outlive the controller.
const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    auto it = std::find_if(m_states.begin(), m_states.end(), [name](const AnimatorState& state) { return state.name == name; });
    return it == m_states.end() ? nullptr : &*it;
}

}  // namespace engine
