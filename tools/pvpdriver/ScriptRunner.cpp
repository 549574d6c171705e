/*
 * Works through scripted steps against a running game by polling: each frame the step in progress,
 * found by the number of outcomes already stored, is tried once and then finished, left for the
 * next frame, or failed on its time limit. Objects are looked up by name through the engine, and
 * presses go in as touch input. Finish is the one place that stores an outcome, and storing it is
 * what moves the run on to the next step. The first failure ends the run, so the report holds
 * outcomes only for the steps that were reached.
 */
#include "ScriptRunner.h"

#include <utility>

#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "battle/rules/GameResolver.h"
#include "battle/rules/GameSnapshot.h"
#include "battle/view/GameController.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiGeometry.h"
#include "logging/Logger.h"
#include "shell/ManageScenes.h"
#include "json/Json.h"

namespace pvpdriver {
namespace {

constexpr int k_touchFinger = 0;
// The battle's resynchronisation notice.
constexpr const char* k_resyncNotice = "CNT_Resync";

// "Root/.../Object", for a report.
std::string PathOf(const engine::GameObject& object) {
    std::string path = object.Name();
    for (const engine::GameObject* parent = object.Parent(); parent != nullptr; parent = parent->Parent()) {
        path = parent->Name() + "/" + path;
    }
    return path;
}

}  // namespace

ScriptRunner::ScriptRunner(engine::Engine& engine, std::vector<DriverStep> steps, double stepTimeout)
    : m_engine(engine), m_steps(std::move(steps)), m_stepTimeout(stepTimeout) {}

void ScriptRunner::Update(Clock::time_point now) {
    // Comes before the Finished check, so a notice is still counted by an update made after the
    // last step.
    WatchResyncNotice();
    if (Finished()) return;
    // A step's clock starts at the first update that sees it, not when the step before it
    // finished, so its first try has an elapsed time of 0.
    if (!m_stepStart) m_stepStart = now;
    // The index is in range because Finished was false: each step stores one outcome, so there are
    // still fewer outcomes than steps.
    const DriverStep& step = m_steps[m_outcomes.size()];
    const double elapsed = std::chrono::duration<double>(now - *m_stepStart).count();
    StepOutcome outcome;
    // The try comes before the time limit is looked at, so a step that succeeds on a late frame
    // still passes.
    if (Try(step, elapsed, now, outcome)) {
        Finish(step, elapsed, std::move(outcome), true);
    } else if (step.action != Action::Wait && elapsed > step.timeout.value_or(m_stepTimeout)) {
        // A Wait never gets here, since it ends by itself; otherwise a wait of 90 s under a limit
        // of 60 s would fail.
        outcome.detail = "timed out after " + std::to_string(elapsed) + " s";
        // Only Press leaves a reason here, and each failed try replaces it, so the text tells what
        // stood in the way on the last frame.
        if (!m_notYet.empty()) outcome.detail += ": " + m_notYet;
        // The match player exists only from the first try of a PlayMatch step until that step
        // succeeds, so this adds its progress to the time-out of such a step alone.
        if (m_match) {
            outcome.detail += " (" + std::to_string(m_match->Moves()) + " moves, " +
                              std::to_string(m_match->Retries()) + " not taken; waiting for " + m_match->WaitingFor() +
                              "; " + m_match->DescribeBattle() + ")";
        }
        Finish(step, elapsed, std::move(outcome), false);
    }
}

void ScriptRunner::Abandon(const std::string& why, Clock::time_point now) {
    // A call after the end changes nothing, so the outcome that ended the run is kept.
    if (Finished()) return;
    // A step that has not had its first update has no start time and is reported with 0 s.
    const double elapsed = m_stepStart ? std::chrono::duration<double>(now - *m_stepStart).count() : 0.0;
    StepOutcome outcome;
    outcome.detail = why;
    Finish(m_steps[m_outcomes.size()], elapsed, std::move(outcome), false);
}

std::string ScriptRunner::Report() const {
    DriverReport report;
    // Both parts are needed: a run asked for its report halfway has not failed, but has not passed
    // either. A script without steps counts as passed.
    report.ok = !m_failed && m_outcomes.size() == m_steps.size();
    const engine::Scene* active = m_engine.Scenes().ActiveScene();
    if (active != nullptr) report.activeScene = active->Name();
    for (engine::Scene* scene : m_engine.Scenes().LoadedScenes()) report.scenes.push_back(scene->Name());
    if (const backend::LoginData* login = backend::LoginHandler::LoginData()) report.email = login->Email.value_or("");
    report.resyncNotices = m_resyncNotices;
    for (std::size_t i = 0; i < m_outcomes.size(); ++i) {
        // Outcomes are stored in script order, one per step, so the same index gives the action
        // and name that the outcome itself lacks.
        StepReport step = m_outcomes[i];
        step.action = std::string(ActionName(m_steps[i].action));
        step.name = m_steps[i].name;
        report.steps.push_back(std::move(step));
    }
    return json::Write(report);
}

engine::GameObject* ScriptRunner::Find(const std::string& name) const {
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) return m_engine.Find(name);
    // "A/B": an active B anywhere under the first active A.
    engine::GameObject* ancestor = m_engine.Find(std::string_view(name).substr(0, slash));
    if (ancestor == nullptr) return nullptr;
    // Only the first slash splits the name: "A/B/C" looks under A for an object whose own name is
    // "B/C".
    const std::string_view wanted = std::string_view(name).substr(slash + 1);
    // A breadth-first search: the list grows while it is walked, so a match nearer to the ancestor
    // wins over a deeper one. It is walked by index because the insert below may move the elements
    // and would invalidate iterators.
    std::vector<engine::GameObject*> open = ancestor->Children();
    for (std::size_t i = 0; i < open.size(); ++i) {
        engine::GameObject* candidate = open[i];
        // An inactive candidate is passed over together with everything below it, as its children
        // are never added.
        if (!candidate->ActiveInHierarchy()) continue;
        if (candidate->Name() == wanted) return candidate;
        const std::vector<engine::GameObject*> children = candidate->Children();
        open.insert(open.end(), children.begin(), children.end());
    }
    return nullptr;
}

// Makes one attempt at the step and answers whether it is done. False means "try again next
// frame", not failure; the time limit in Update is what turns it into one.
bool ScriptRunner::Try(const DriverStep& step, double elapsed, Clock::time_point now, StepOutcome& outcome) {
    switch (step.action) {
    case Action::WaitScene: {
        const engine::Scene* active = m_engine.Scenes().ActiveScene();
        // The name alone is not enough: the step also waits until no scene switch is under way, so
        // that the next step does not act in the middle of one.
        return active != nullptr && active->Name() == step.name && !shell::ManageScenes::IsSwitching();
    }
    case Action::WaitObject: return Find(step.name) != nullptr;
    case Action::Press: return Press(step, outcome);
    case Action::Type: {
        engine::GameObject* object = Find(step.name);
        engine::InputField* field = object != nullptr ? object->GetComponent<engine::InputField>() : nullptr;
        if (field == nullptr) return false;
        // Sets the text on the component itself, so unlike Press it does not ask whether a touch
        // would reach the field.
        field->SetText(step.text);
        return true;
    }
    case Action::Wait: return elapsed >= step.seconds;
    case Action::ReportLabels: {
        engine::GameObject* object = Find(step.name);
        if (object == nullptr) return false;
        for (const engine::Label* label : object->GetComponentsInChildren<engine::Label>(false)) {
            // Finding the object is what passes the step; if all its labels are empty, it passes
            // with nothing seen.
            if (!label->Text().empty()) outcome.seen.push_back(label->Text());
        }
        return true;
    }
    case Action::PlayMatch: {
        // Made on the first try and kept across frames, so the following tries carry on with the
        // same match.
        if (!m_match) m_match.emplace(m_engine);
        if (!m_match->Update(now)) return false;
        outcome.detail =
            std::to_string(m_match->Moves()) + " moves, " + std::to_string(m_match->Retries()) + " not taken";
        // Dropped only after its counts have been read, so that a later PlayMatch step starts with
        // a new player.
        m_match.reset();
        return true;
    }
    case Action::ReportSnapshot: return ReportSnapshot(outcome);
    }
    return false;
}

bool ScriptRunner::Press(const DriverStep& step, StepOutcome& outcome) {
    engine::GameObject* object = Find(step.name);
    if (object == nullptr) {
        m_notYet = "no active object of that name";
        return false;
    }
    // Brings the layout up to date before the position is read; otherwise the touch could aim at
    // where the object was before this frame's changes.
    engine::Canvas::ForceUpdateCanvases(m_engine);
    const std::optional<engine::Vector2> center = engine::UiGeometry::ScreenCenter(*object);
    if (!center) {
        m_notYet = "it has no place on the screen";
        return false;
    }
    // Only once a touch there reaches it: a popup above it would take the touch.
    const std::vector<engine::RaycastResult> hits = engine::EventSystem::RaycastAll(m_engine, *center);
    engine::GameObject* top = hits.empty() ? nullptr : hits.front().gameObject.Get();
    // The top hit may be a part of the object, such as the label on a button, so it is tested for
    // lying under the object rather than for being it.
    if (top == nullptr || !top->IsChildOf(*object)) {
        m_notYet =
            top == nullptr ? "a touch there reaches nothing" : "a touch there reaches " + PathOf(*top) + " first";
        return false;
    }
    engine::Input& input = engine::Input::Of(m_engine);
    // Both halves of the tap are given together, so no finger stays down when the step ends.
    input.TouchDown(k_touchFinger, *center);
    input.TouchUp(k_touchFinger, *center);
    outcome.detail = "touched at " + std::to_string(center->x) + ", " + std::to_string(center->y);
    return true;
}

bool ScriptRunner::ReportSnapshot(StepOutcome& outcome) const {
    battle::GameController* controller = m_engine.FindObjectOfType<battle::GameController>(true);
    const battle::GameResolver* rules = controller != nullptr ? controller->GetGameResolver() : nullptr;
    // The step keeps waiting until there is at least one snapshot, as there is no last one to read
    // before that.
    if (rules == nullptr || rules->GetSnapshotManager().GameSnapshots().empty()) return false;
    outcome.seen.push_back(json::Write(rules->GetSnapshotManager().GetLastGameSnapshot()));
    return true;
}

void ScriptRunner::Finish(const DriverStep& step, double elapsed, StepOutcome outcome, bool ok) {
    outcome.ok = ok;
    outcome.seconds = elapsed;
    // Logged before the outcome is stored, hence the + 1: with two outcomes stored, this is step
    // 3.
    logging::Logger::Instance().Info("pvpdriver: step " + std::to_string(m_outcomes.size() + 1) + " " +
                                     std::string(ActionName(step.action)) + " " + step.name +
                                     (ok ? ": done " + outcome.detail : ": FAILED " + outcome.detail));
    m_failed = m_failed || !ok;
    m_outcomes.push_back(std::move(outcome));
    // The next update starts a new clock for the next step, and clearing the reason keeps it out
    // of a later step's time-out.
    m_stepStart.reset();
    m_notYet.clear();
}

void ScriptRunner::WatchResyncNotice() {
    const engine::GameObject* notice = m_engine.Find(k_resyncNotice);
    const bool shown = notice != nullptr && notice->ActiveInHierarchy();
    // Counts the change from hidden to shown, not the frames: shown, shown, hidden, shown makes 2.
    if (shown && !m_resyncShown) ++m_resyncNotices;
    m_resyncShown = shown;
}

}  // namespace pvpdriver
