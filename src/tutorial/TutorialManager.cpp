/*
 * Keeps two lists of tutorials and settles at Init which of them the profile still leaves to run.
 * Init publishes the director as an engine service, purges dead references, then filters the
 * triggered list by run counts and both lists by finished names. Later starts go through
 * TutorialStart or StartTriggeredTutorial, and the end of a hooked tutorial reaches the installed
 * finish handler. DestroyTutorial takes a dropped tutorial off both lists and destroys its object.
 */
#include "tutorial/TutorialManager.h"

#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "logging/Console.h"

#include <algorithm>

namespace tutorial {
namespace {

// One director per engine, held as an engine service.
struct TutorialManagerSlot {
    engine::Ref<TutorialManager> instance;
};

} // namespace

TutorialManager* TutorialManager::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    TutorialManagerSlot* slot = engine ? engine->Services().Find<TutorialManagerSlot>() : nullptr;
    return slot ? slot->instance.Get() : nullptr;
}

void TutorialManager::Init() {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    Init(profile.get(), *tables);
}

void TutorialManager::Init(const data::ProfileData* profile, const data::GameTables& tables) {
    GetEngine().Services().Get<TutorialManagerSlot>().instance = engine::Ref<TutorialManager>(this);
    GetEngine().DontDestroyOnLoad(GetGameObject());
    // Tutorials destroyed with their scene are gone from the lists too.
    std::erase_if(m_tutorials, [](const engine::Ref<Tutorial>& tutorial) { return !tutorial; });
    std::erase_if(m_triggeredTutorials, [](const engine::Ref<Tutorial>& tutorial) { return !tutorial; });

    if (!profile) logging::Console::WriteLine("[Tutorial Manager] No profile at Init: no tutorial is dropped");
    // The purge above has to come first: the passes from here on dereference the list entries
    // without a null check.
    ActivateDynamicTutorials(profile, tables);
    if (profile) {
        // A profile without the list counts as having no finished names; the all-finished flag
        // still applies.
        CheckFinishedTutorials(profile->FinishedNewTutorials.value_or(std::vector<std::string>{}),
                               profile->AllNewTutorialsFinished);
    }
    // Checked after the drops, which may have emptied the list.
    if (m_tutorials.empty() && m_skipButton) GetEngine().Destroy(m_skipButton.Get());
}

void TutorialManager::ActivateDynamicTutorials(const data::ProfileData* profile, const data::GameTables& tables) {
    const bool hasTable = tables.RepeatableTutorials.Has();
    // Iterates over a copy, because DestroyTutorial erases from the list itself.
    for (const engine::Ref<Tutorial>& held : std::vector(m_triggeredTutorials)) {
        Tutorial& tutorial = *held;
        const std::string name = TutorialNameText(tutorial.m_name);
        // Null when there is no table or it does not list the name; the tutorial is then not
        // marked repeatable here and no run count is checked.
        const int* allowed = hasTable ? tables.RepeatableTutorials->FindValue(name) : nullptr;
        if (allowed) {
            tutorial.m_repeatable = true;
            // With 3 runs allowed, 3 finished ones drop the tutorial and 2 keep it. Without a
            // profile or a count for the name it is kept too.
            const int* finished =
                profile && profile->RepeatableTutorials ? profile->RepeatableTutorials->FindValue(name) : nullptr;
            // A table count of 0 or less means no limit.
            if (finished && *allowed > 0 && *finished >= *allowed) {
                DestroyTutorial(held);
                continue;
            }
        }
        // Triggered tutorials get their finish hook here, since StartTriggeredTutorial only arms
        // the step.
        HookFinish(tutorial);
    }
}

void TutorialManager::CheckFinishedTutorials(const std::vector<std::string>& tutorialsDone, bool allFinished) {
    // The all-finished flag drops every sequential tutorial even when the profile lists
    // no finished name: a player who has been through them all is never sent back into
    // the first battle.
    if (allFinished) {
        for (const engine::Ref<Tutorial>& held : std::vector(m_tutorials)) DestroyTutorial(held);
    }
    for (const std::string& done : tutorialsDone) {
        for (const engine::Ref<Tutorial>& held : std::vector(m_tutorials)) {
            if (TutorialNameText(held->m_name) == done) DestroyTutorial(held);
        }
        for (const engine::Ref<Tutorial>& held : std::vector(m_triggeredTutorials)) {
            // A repeatable tutorial stays although its name is recorded as finished. m_repeatable
            // is set in ActivateDynamicTutorials, which therefore has to run before this.
            if (TutorialNameText(held->m_name) == done && !held->m_repeatable) DestroyTutorial(held);
        }
    }
}

bool TutorialManager::TryThrowTutorials() {
    if (m_tutorials.empty()) return false;
    // Starting leaves the entry on the list, so another call arms the same tutorial until
    // something takes it off.
    TutorialStart(*m_tutorials.front());
    return true;
}

void TutorialManager::StartTriggeredTutorial(TutorialName name) {
    // The first match wins when a name is listed twice. Null entries are passed over, as a
    // tutorial may have been destroyed since Init purged the list.
    const auto found = std::find_if(m_triggeredTutorials.begin(), m_triggeredTutorials.end(),
                                    [name](const engine::Ref<Tutorial>& held) { return held && held->m_name == name; });
    if (found == m_triggeredTutorials.end()) {
        WriteNotTriggered(name);
        return;
    }
    // Held apart: a first step that finishes at once may take the tutorial off the list.
    const engine::Ref<Tutorial> tutorial = *found;
    tutorial->SetStartcondition();
}

void TutorialManager::WriteNotTriggered(TutorialName name) {
    logging::Console::WriteLine("[Tutorial Manager] Couldn't start Triggered tutorial " + TutorialNameText(name) +
                                ", it doesn't exist in the TriggeredTutorial List");
}

void TutorialManager::TutorialStart(Tutorial& tutorial) {
    // Hooked first, so a first step that finishes at once still reaches the handler.
    HookFinish(tutorial);
    tutorial.SetStartcondition();
}

void TutorialManager::HookFinish(Tutorial& tutorial) {
    engine::Ref<TutorialManager> self(this);
    // The handler is looked up when the tutorial ends, not when it is hooked, so one installed or
    // replaced later still counts.
    tutorial.OnTutorialFinish = [self](Tutorial& finished) {
        TutorialManager* director = self.Get();
        if (director && director->m_finishHandler) director->m_finishHandler(finished);
    };
}

// The argument must not be an element of either list: erase_if moves entries while the predicate
// still reads it. The callers here pass elements of a copy.
void TutorialManager::DestroyTutorial(const engine::Ref<Tutorial>& tutorial) {
    const auto same = [&tutorial](const engine::Ref<Tutorial>& held) { return held.Get() == tutorial.Get(); };
    std::erase_if(m_tutorials, same);
    std::erase_if(m_triggeredTutorials, same);
    if (tutorial) GetEngine().Destroy(&tutorial->GetGameObject());
}

} // namespace tutorial
