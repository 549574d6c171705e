#include "tutorial/TutorialStep.h"

#include "shell/BackButtonManager.h"

namespace tutorial {
namespace {

void BlockBackButton(bool blocked) {
    if (shell::BackButtonManager* backButton = shell::BackButtonManager::Instance())
        backButton->m_blockedBackButton = blocked;
}

} // namespace

void TutorialStep::OnStart() { BlockBackButton(true); }

void TutorialStep::OnFinish() {
    BlockBackButton(false);
    // A copy: the handler moves the tutorial on and may re-arm or replace this callback.
    if (auto finished = OnStepFinish) finished(*this);
}

} // namespace tutorial
