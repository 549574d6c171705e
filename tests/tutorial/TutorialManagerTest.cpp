/*
 * Tests the tutorial director with its tutorials and steps, using steps that only count how often
 * they are armed. Where Init is involved, a test first fills the sequential and triggered lists
 * and the profile, then calls Init, which drops what counts as finished, and only then starts a
 * tutorial. Steps are finished by hand, each finish arming the next until the tutorial reports its
 * end. Objects that should disappear are watched through engine::Ref after one more frame.
 */
#include "tutorial/TutorialManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ConsoleLines.h"
#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "engine/testing/TestHarness.h"
#include "logging/Console.h"
#include "shell/BackButtonManager.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialStep.h"

namespace tutorial {
namespace {

// A step that records being armed; a test finishes it by hand.
class RecordingStep : public TutorialStep {
public:
    void SetStartCondition() override { ++armed; }
    // A count and not a flag, so that a repeatable tutorial can be seen to arm the same step once
    // in each run.
    int armed = 0;
};

class TutorialManagerTest : public testing::Test {
protected:
    void SetUp() override {
        m_director = &m_harness->CreateObject("TutorialManager");
        m_manager = &m_director->AddComponent<TutorialManager>();
        m_skipButton = &m_director->CreateChild("BTN_Skip");
        // The director gets the button by pointer because Init decides its fate: it is destroyed
        // when no sequential tutorial is left and kept while one is pending.
        m_manager->m_skipButton = m_skipButton;
    }

    // A tutorial below the director with `stepCount` recording steps.
    Tutorial& AddTutorial(TutorialName name, bool triggered, int stepCount = 1) {
        engine::GameObject& object = m_director->CreateChild(TutorialNameText(name));
        Tutorial& tutorial = object.AddComponent<Tutorial>();
        tutorial.m_name = name;
        std::vector<engine::Ref<TutorialStep>> steps;
        for (int i = 0; i < stepCount; ++i) {
            // Each step has a child object of its own, so one that goes when finished leaves the
            // tutorial and its other steps in place. Their order in the vector is the order they
            // run in.
            RecordingStep& step = object.CreateChild("Step" + std::to_string(i)).AddComponent<RecordingStep>();
            steps.emplace_back(&step);
        }
        tutorial.SetSteps(std::move(steps));
        (triggered ? m_manager->m_triggeredTutorials : m_manager->m_tutorials).emplace_back(&tutorial);
        return tutorial;
    }

    // The index counts among the steps still held, so once the first has finished, index 0 is the
    // next one; an index past the end throws. The cast holds because AddTutorial makes no other
    // kind of step.
    static RecordingStep& StepOf(const Tutorial& tutorial, std::size_t index = 0) {
        return static_cast<RecordingStep&>(*tutorial.Steps().at(index));
    }

    // Gives the names in list order, so a comparison checks both what was kept and its order.
    // Entries are dereferenced and must be alive.
    static std::vector<TutorialName> Names(const std::vector<engine::Ref<Tutorial>>& list) {
        std::vector<TutorialName> names;
        for (const auto& tutorial : list) names.push_back(tutorial->m_name);
        return names;
    }

    engine::TestHarness m_harness;
    engine::GameObject* m_director = nullptr;
    TutorialManager* m_manager = nullptr;
    engine::GameObject* m_skipButton = nullptr;
    data::ProfileData m_profile;
    data::GameTables m_tables;
};

TEST_F(TutorialManagerTest, WithNoTutorialRegisteredNothingStartsAndTheSkipButtonGoes) {
    // Unlike the raw pointer in the fixture, a Ref turns false once its object is destroyed.
    engine::Ref<engine::GameObject> skipButton(m_skipButton);
    m_manager->Init(&m_profile, m_tables);

    EXPECT_EQ(TutorialManager::Instance(), m_manager);
    EXPECT_TRUE(m_manager->AllTutorialsViewed());
    EXPECT_FALSE(m_manager->TryThrowTutorials());
    m_harness.Step();
    EXPECT_FALSE(skipButton);
}

TEST_F(TutorialManagerTest, InitDropsTheFinishedSequentialTutorialAndStartsThePendingOne) {
    Tutorial& finished = AddTutorial(TutorialName::Tutorial_StartCombat, false);
    Tutorial& pending = AddTutorial(TutorialName::Tutorial_HatchEgg, false);
    engine::Ref<Tutorial> finishedRef(&finished);
    engine::Ref<engine::GameObject> skipButton(m_skipButton);
    m_profile.FinishedNewTutorials = std::vector<std::string>{"Tutorial_StartCombat"};

    m_manager->Init(&m_profile, m_tables);

    // The finished tutorial leaves the list within Init, while its object is only gone after the
    // step further down.
    EXPECT_EQ(Names(m_manager->m_tutorials), std::vector{TutorialName::Tutorial_HatchEgg});
    EXPECT_FALSE(m_manager->AllTutorialsViewed());
    // Init only filters; arming waits for TryThrowTutorials.
    EXPECT_EQ(StepOf(pending).armed, 0);
    EXPECT_TRUE(m_manager->TryThrowTutorials());
    EXPECT_EQ(StepOf(pending).armed, 1);

    m_harness.Step();
    EXPECT_FALSE(finishedRef);
    EXPECT_TRUE(skipButton);
}

TEST_F(TutorialManagerTest, EverySequentialTutorialFinishedLeavesTheWorldMapToTheStartUp) {
    AddTutorial(TutorialName::Tutorial_StartCombat, false);
    AddTutorial(TutorialName::Tutorial_HatchEgg, false);
    // Listed in the opposite order to the registration, so the match has to go by name and not by
    // position.
    m_profile.FinishedNewTutorials = std::vector<std::string>{"Tutorial_HatchEgg", "Tutorial_StartCombat"};

    m_manager->Init(&m_profile, m_tables);

    EXPECT_TRUE(m_manager->AllTutorialsViewed());
    EXPECT_FALSE(m_manager->TryThrowTutorials());
}

TEST_F(TutorialManagerTest, TheAllFinishedFlagDropsEverySequentialTutorialWhateverItsName) {
    // One round names a tutorial that is not registered and the other names none, so only the flag
    // can drop the two added below.
    for (const std::vector<std::string>& finishedNames :
         {std::vector<std::string>{"Tutorial_PVP"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(finishedNames.size());
        // Keeps tutorials left over from a failed first round out of the second.
        m_manager->m_tutorials.clear();
        AddTutorial(TutorialName::Tutorial_StartCombat, false);
        AddTutorial(TutorialName::TUTORIAL_ULTIMATE, false);
        m_profile.FinishedNewTutorials = finishedNames;
        m_profile.AllNewTutorialsFinished = true;

        m_manager->Init(&m_profile, m_tables);

        EXPECT_FALSE(m_manager->TryThrowTutorials());
    }
}

TEST_F(TutorialManagerTest, InitKeepsTriggeredTutorialsThatMayStillRun) {
    AddTutorial(TutorialName::Tutorial_Pokedex, true); // finished, not repeatable: dropped
    AddTutorial(TutorialName::Tutorial_ReplayLevel, true); // repeatable, run as often as allowed: dropped
    AddTutorial(TutorialName::Tutorial_TitanPrefight, true); // repeatable, runs left: kept
    AddTutorial(TutorialName::Tutorial_PVP, true); // repeatable without limit: kept
    AddTutorial(TutorialName::Tutorial_Prefight, true); // never run: kept
    // These limits are set against the run counts in the profile: Tutorial_ReplayLevel has 2 of 2
    // and goes, Tutorial_TitanPrefight has 1 of 2 and stays, and Tutorial_PVP stays after 9 runs
    // because a limit of 0 means none.
    m_tables.RepeatableTutorials.Set(json::OrderedMap<std::string, int>{
        {"Tutorial_ReplayLevel", 2}, {"Tutorial_TitanPrefight", 2}, {"Tutorial_PVP", 0}});
    m_profile.RepeatableTutorials = json::OrderedMap<std::string, int>{
        {"Tutorial_ReplayLevel", 2}, {"Tutorial_TitanPrefight", 1}, {"Tutorial_PVP", 9}};
    // Two of the three names are repeatable and are kept all the same, since for those the run
    // count decides. Tutorial_Pokedex has no limit entry, so its finished name drops it.
    m_profile.FinishedNewTutorials =
        std::vector<std::string>{"Tutorial_Pokedex", "Tutorial_TitanPrefight", "Tutorial_PVP"};

    m_manager->Init(&m_profile, m_tables);

    EXPECT_EQ(Names(m_manager->m_triggeredTutorials),
              (std::vector{TutorialName::Tutorial_TitanPrefight, TutorialName::Tutorial_PVP,
                           TutorialName::Tutorial_Prefight}));
    // Init sets this flag from the table of limits: the two with an entry come out repeatable,
    // Tutorial_Prefight without one does not.
    EXPECT_TRUE(m_manager->m_triggeredTutorials[0]->m_repeatable);
    EXPECT_TRUE(m_manager->m_triggeredTutorials[1]->m_repeatable);
    EXPECT_FALSE(m_manager->m_triggeredTutorials[2]->m_repeatable);
    // Triggered tutorials never count as sequential ones.
    EXPECT_FALSE(m_manager->TryThrowTutorials());
}

TEST_F(TutorialManagerTest, ATriggeredTutorialStartsOnlyWhenItsNameIsListed) {
    Tutorial& pvp = AddTutorial(TutorialName::Tutorial_PVP, true);
    AddTutorial(TutorialName::Tutorial_Pokedex, true);
    m_profile.FinishedNewTutorials = std::vector<std::string>{"Tutorial_Pokedex"};
    m_manager->Init(&m_profile, m_tables);
    const auto lines = std::make_shared<data::testing::ConsoleLines>();
    // The former output is kept and put back before the checks, so later tests do not write into
    // this recorder.
    const auto previous = logging::Console::SetOut(lines);

    m_manager->StartTriggeredTutorial(TutorialName::Tutorial_PVP);
    // Finished and dropped at Init, and never listed: neither starts.
    m_manager->StartTriggeredTutorial(TutorialName::Tutorial_Pokedex);
    m_manager->StartTriggeredTutorial(TutorialName::Tutorial_TitanPostfight);
    logging::Console::SetOut(previous);

    EXPECT_EQ(StepOf(pvp).armed, 1);
    // The whole list is compared, so starting Tutorial_PVP must not write a line either.
    EXPECT_EQ(lines->lines,
              (std::vector<std::string>{"[Tutorial Manager] Couldn't start Triggered tutorial Tutorial_Pokedex, it "
                                        "doesn't exist in the TriggeredTutorial List",
                                        "[Tutorial Manager] Couldn't start Triggered tutorial Tutorial_TitanPostfight, "
                                        "it doesn't exist in the TriggeredTutorial List"}));
}

TEST_F(TutorialManagerTest, WithoutAProfileNothingIsDropped) {
    AddTutorial(TutorialName::Tutorial_StartCombat, false);
    // With no profile there is no record of finished tutorials to filter by, so the list stays as
    // registered.
    m_manager->Init(nullptr, m_tables);
    EXPECT_TRUE(m_manager->TryThrowTutorials());
}

TEST_F(TutorialManagerTest, AStartedTutorialRunsItsStepsInOrderThenReachesTheFinishHandler) {
    Tutorial& tutorial = AddTutorial(TutorialName::Tutorial_StartCombat, false, 2);
    // Both steps are fetched before the run, because finishing the first takes it off the list and
    // moves the second to index 0.
    engine::Ref<TutorialStep> firstStep = tutorial.Steps()[0];
    RecordingStep& second = StepOf(tutorial, 1);
    std::vector<TutorialName> finished;
    m_manager->SetFinishHandler([&finished](Tutorial& done) { finished.push_back(done.m_name); });
    m_manager->Init(&m_profile, m_tables);
    ASSERT_TRUE(m_manager->TryThrowTutorials());

    StepOf(tutorial).OnFinish();
    // The next step is armed inside OnFinish, with no frame in between; only the destruction of
    // the finished step needs one.
    EXPECT_EQ(second.armed, 1);
    EXPECT_TRUE(finished.empty());
    m_harness.Step();
    EXPECT_FALSE(firstStep); // a finished step goes unless it is kept

    second.OnFinish();
    EXPECT_EQ(finished, std::vector{TutorialName::Tutorial_StartCombat});
    EXPECT_TRUE(tutorial.Steps().empty());
}

TEST_F(TutorialManagerTest, ARepeatableTutorialGetsAllItsStepsBackWhenItFinishes) {
    Tutorial& tutorial = AddTutorial(TutorialName::Tutorial_ReplayLevel, true, 2);
    // A finished step is otherwise destroyed, and the second run would have nothing left to arm.
    for (const auto& step : tutorial.Steps()) step->dontDestroy = true;
    // Set by hand because this test does not call Init, which would take it from the tables.
    tutorial.m_repeatable = true;
    // A copy, since the tutorial's own list shrinks during a run and is compared with the full one
    // afterwards.
    const std::vector<engine::Ref<TutorialStep>> steps = tutorial.Steps();
    int finishes = 0;
    tutorial.OnTutorialFinish = [&finishes](Tutorial&) { ++finishes; };

    for (int run = 1; run <= 2; ++run) {
        tutorial.SetStartcondition();
        // The two calls look alike but reach different steps: the first takes its step off the
        // list, so index 0 is then the second. Finishing that one ends the run and refills the
        // list.
        StepOf(tutorial).OnFinish();
        StepOf(tutorial).OnFinish();
        EXPECT_EQ(finishes, run);
        EXPECT_EQ(tutorial.Steps(), steps);
    }
    EXPECT_EQ(static_cast<RecordingStep&>(*steps[0]).armed, 2);
}

TEST_F(TutorialManagerTest, AStepBlocksTheBackKeyFromItsStartToItsFinish) {
    // The manager exists before the step starts and is not passed to it; the step has to find it
    // by itself.
    shell::BackButtonManager& backButton = m_harness->CreateObject("BackButton").AddComponent<shell::BackButtonManager>();
    Tutorial& tutorial = AddTutorial(TutorialName::Tutorial_StartCombat, false);
    tutorial.SetStartcondition();

    // Arming a recording step only counts, so its start is called by hand.
    StepOf(tutorial).OnStart();
    EXPECT_TRUE(backButton.m_blockedBackButton);
    StepOf(tutorial).OnFinish();
    EXPECT_FALSE(backButton.m_blockedBackButton);
}

} // namespace
} // namespace tutorial
