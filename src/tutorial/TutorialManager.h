#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"
#include "tutorial/Tutorial.h"

#include <functional>
#include <vector>

namespace data {
struct GameTables;
struct ProfileData;
} // namespace data

namespace tutorial {

// The director of the tutorials, a component of the start-up scene. It holds the
// sequential tutorials, which a new player goes through one after the other, and the
// triggered ones, which screens start. At start-up (Init) it drops what the profile
// records as finished, then TryThrowTutorials starts the first remaining sequential one;
// when none remains the start-up opens the world map. From Init on its object survives
// scene changes. Main thread only.
class TutorialManager : public shell::BaseComponent {
public:
    using FinishHandler = std::function<void(Tutorial&)>;

    // The director of the current engine that Init was last called on; null before that
    // and once it is destroyed.
    static TutorialManager* Instance();

    // Filled by the scene set-up, in running order.
    std::vector<engine::Ref<Tutorial>> m_tutorials;
    std::vector<engine::Ref<Tutorial>> m_triggeredTutorials;
    // Destroyed by Init when no sequential tutorial remains.
    engine::Ref<engine::GameObject> m_skipButton;

    // Once, after login, with the current profile and game tables: becomes Instance,
    // survives scene changes, marks the repeatable triggered tutorials and drops those
    // run as often as the tables allow, drops the finished tutorials (every sequential
    // one when the profile says all are finished) and, with no sequential tutorial left,
    // the skip button.
    void Init();
    // The same with the profile and tables given; a null profile drops nothing.
    void Init(const data::ProfileData* profile, const data::GameTables& tables);

    // Starts the first sequential tutorial (TutorialStart); false when none remains.
    bool TryThrowTutorials();
    // Arms the tutorial's first step and makes the finish handler its finish callback.
    void TutorialStart(Tutorial& tutorial);
    // True when no sequential tutorial remains.
    bool AllTutorialsViewed() const { return m_tutorials.empty(); }
    // Arms the first step of the first triggered tutorial of that name. A name the
    // triggered list does not hold (never listed, or finished and dropped) writes
    // WriteNotTriggered's console line and starts nothing: screens call this every
    // time their moment comes.
    void StartTriggeredTutorial(TutorialName name);
    // The console line of a triggered tutorial that cannot start; also what a screen
    // writes when no director exists any more.
    static void WriteNotTriggered(TutorialName name);

    // What the end of a tutorial does (recording it in the profile, starting the next
    // one): installed by the tutorial flow. Without one a finished tutorial stays listed.
    void SetFinishHandler(FinishHandler handler) { m_finishHandler = std::move(handler); }

private:
    void ActivateDynamicTutorials(const data::ProfileData* profile, const data::GameTables& tables);
    void CheckFinishedTutorials(const std::vector<std::string>& tutorialsDone, bool allFinished);
    void HookFinish(Tutorial& tutorial);
    void DestroyTutorial(const engine::Ref<Tutorial>& tutorial);

    FinishHandler m_finishHandler;
};

} // namespace tutorial
