/*
 * Runs a list of steps by arming only the front one: when it finishes, OnStepFinished removes it
 * and arms the next, until the list is empty and OnTutorialFinish is raised. The callbacks given
 * to steps hold a Ref and look the tutorial up when called, so a step may outlive it.
 */
#include "tutorial/Tutorial.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "logging/Console.h"

#include <algorithm>

namespace tutorial {

void Tutorial::SetSteps(std::vector<engine::Ref<TutorialStep>> steps) {
    m_steps = steps;
    m_stepsBackup = std::move(steps);
    HookFirstStepStart();
}

void Tutorial::HookFirstStepStart() {
    if (m_steps.empty() || !m_steps.front()) return;
    engine::Ref<Tutorial> self(this);
    m_steps.front()->OnStepStart = [self] {
        if (Tutorial* tutorial = self.Get(); tutorial && tutorial->OnTutorialStart) tutorial->OnTutorialStart(*tutorial);
    };
}

void Tutorial::SetStartcondition() {
    if (m_steps.empty() || !m_steps.front()) {
        logging::Console::WriteLine("[Tutorial] " + TutorialNameText(m_name) + " has no step to start");
        return;
    }
    TutorialStep& first = *m_steps.front();
    engine::Ref<Tutorial> self(this);
    first.OnStepFinish = [self](TutorialStep& step) {
        if (Tutorial* tutorial = self.Get()) tutorial->OnStepFinished(step);
    };
    first.SetStartCondition();
}

void Tutorial::OnStepFinished(TutorialStep& step) {
    if (!m_steps.empty() && m_steps.front()) m_steps.front()->OnStepStart = nullptr;
    std::erase_if(m_steps, [&step](const engine::Ref<TutorialStep>& held) { return held.Get() == &step; });
    if (!step.dontDestroy) GetEngine().Destroy(&step.GetGameObject());

    if (!m_steps.empty()) {
        // A next step that finishes at once comes back into OnStepFinished inside this call, hence
        // the return straight after it.
        SetStartcondition();
        return;
    }
    // A copy: the handler may clear or replace the callback.
    if (auto finished = OnTutorialFinish) finished(*this);
    // The finish handler runs while the list is still empty; the steps come back only afterwards.
    if (m_repeatable) m_steps = m_stepsBackup;
}

} // namespace tutorial
