#pragma once

#include "shell/BaseComponent.h"

#include <functional>
#include <string>

namespace tutorial {

// The base of every tutorial step. A tutorial arms its first step (SetStartCondition);
// the step starts (OnStart) at once or when its own condition comes, and ends (OnFinish),
// each once per run. From OnStart to OnFinish the device back key does nothing.
class TutorialStep : public shell::BaseComponent {
public:
    // Offsets, in screen pixels, added to the height of the small speech popup when it
    // stands at the bottom of the board or of the screen.
    static constexpr float MENTOR_Y_OFFSET_BOTTOM_BOARD = 0.0f;
    static constexpr float MENTOR_Y_OFFSET_BOTTOM_SCREEN = 0.0f;

    // Set by the tutorial on its first step; no step raises it.
    std::function<void()> OnStepStart;
    // Set by the tutorial when it arms the step.
    std::function<void(TutorialStep&)> OnStepFinish;
    // Set up with the scene: the step's object stays after the step has finished.
    bool dontDestroy = false;
    std::string m_tutorialStepText;

    // Arms the step; the base does nothing.
    virtual void SetStartCondition() {}
    // Begins the step: blocks the back key. A concrete step calls the base first.
    virtual void OnStart();
    // Ends the step: lifts the back-key block and raises OnStepFinish (when armed). A
    // concrete step unhooks its own handlers first and calls the base last.
    virtual void OnFinish();
};

} // namespace tutorial
