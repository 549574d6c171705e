#pragma once

#include "engine/Ref.h"
#include "shell/BaseComponent.h"
#include "tutorial/TutorialName.h"
#include "tutorial/TutorialStep.h"

#include <functional>
#include <vector>

namespace tutorial {

// One named lesson: steps that run one after the other. The first of m_steps is the step
// that runs next or now; finished steps leave the list, and an empty list means the
// tutorial is done. A repeatable tutorial gets its full list back when it finishes, so
// its steps must be ones kept after finishing (dontDestroy).
class Tutorial : public shell::BaseComponent {
public:
    TutorialName m_name = TutorialName::Tutorial_StartCombat;
    // Marked by the director at start-up.
    bool m_repeatable = false;
    // Relayed from the first step's OnStepStart.
    std::function<void(Tutorial&)> OnTutorialStart;
    // Set by the director; raised once the last step has finished.
    std::function<void(Tutorial&)> OnTutorialFinish;

    // The scene set-up's steps in running order; also the list a repeatable tutorial
    // returns to.
    void SetSteps(std::vector<engine::Ref<TutorialStep>> steps);
    const std::vector<engine::Ref<TutorialStep>>& Steps() const { return m_steps; }

    // Arms the first step. Its finish handler is hooked before it is armed, so a step
    // that finishes at once still moves the tutorial on.
    void SetStartcondition();

private:
    void OnStepFinished(TutorialStep& step);
    void HookFirstStepStart();

    std::vector<engine::Ref<TutorialStep>> m_steps;
    std::vector<engine::Ref<TutorialStep>> m_stepsBackup;
};

} // namespace tutorial
