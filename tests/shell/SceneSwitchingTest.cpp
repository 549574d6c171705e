/*
 * Runs scene switches in a test engine and checks which scenes load and unload, in which order,
 * what the loading bar shows and which actions are tracked. Handlers on the scene events and the
 * analytics hook fill lists in the fixture; a test loads a start scene, which also clears those
 * lists, then starts a switch as a coroutine and runs frames until no switch is running or queued.
 * A second fixture tests the loading screen's component alone, without a switch.
 */
#include "shell/ManageScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"
#include "shell/AnalyticsHooks.h"
#include "shell/LoadingManager.h"
#include "shell/SceneTable.h"

namespace shell {
namespace {

// Starts the switch routines; kept across loads like the start-up's own objects.
class SwitchCaller final : public engine::Component {};

class SceneSwitchingTest : public ::testing::Test {
protected:
    SceneSwitchingTest() {
        SceneTable::Register(m_harness->Scenes());
        m_harness->Scenes().OnSceneLoaded.Add(
            [this](engine::Scene& scene, engine::LoadSceneMode) { m_loads.push_back(scene.Name()); });
        m_harness->Scenes().OnSceneUnloaded.Add([this](engine::Scene& scene) {
            m_unloads.push_back(scene.Name());
        });
        // The loading scene can load more than once in a test, so the progress handler is attached
        // on each load. Only components on root objects are found.
        m_harness->Scenes().OnSceneLoaded.Add([this](engine::Scene& scene, engine::LoadSceneMode) {
            if (scene.Name() != "LoadingScreen") {
                return;
            }
            for (engine::GameObject* root : scene.RootObjects()) {
                if (LoadingManager* loading = root->GetComponent<LoadingManager>()) {
                    loading->OnProgressShown.Add([this](float progress) { m_progress.push_back(progress); });
                }
            }
        });
        AnalyticsHooks::Of(m_harness.GetEngine()).SendAction =
            [this](const std::string& action, const std::string&, const std::string&) { m_actions.push_back(action); };
        engine::GameObject& callerObject = m_harness->CreateObject("Caller");
        // The switch routines run on this component while the switch unloads the start scene, so
        // its object must outlive that scene.
        m_harness->DontDestroyOnLoad(callerObject);
        m_caller = &callerObject.AddComponent<SwitchCaller>();
    }

    void LoadSingle(std::string_view name) {
        ManageScenes::LoadSceneSingle(name);
        ASSERT_TRUE(m_harness.RunUntil([&] { return ManageScenes::GetLoadedScenes() == Names{std::string(name)}; }, 1.0));
        Forget();
    }

    // Only starts the routine; the test has to run frames for it to get anywhere. The handle tells
    // later whether it has ended.
    engine::RoutineHandle Switch(std::string target) {
        return m_caller->StartCoroutine(ManageScenes::ChangeScene(std::move(target), LoadingType::Worldmap));
    }

    // Both conditions are needed: with a second switch waiting, the end of the first is not the
    // end of the work. The two extra frames let late effects happen before the checks.
    void RunUntilSettled() {
        ASSERT_TRUE(m_harness.RunUntil(
            [] { return !ManageScenes::IsSwitching() && ManageScenes::QueuedSwitches() == 0; }, 5.0));
        m_harness.RunFrames(2);
    }

    void Forget() {
        m_loads.clear();
        m_unloads.clear();
        m_progress.clear();
        m_actions.clear();
    }

    // Looks at the first root only. False can also mean that the scene is not loaded or is empty,
    // so a test for a hidden scene needs a separate check that it is there.
    bool RootShown(const std::string& scene) {
        engine::Scene* loaded = m_harness->Scenes().GetSceneByName(scene);
        return loaded != nullptr && loaded->RootCount() > 0 && loaded->RootObjects().front()->ActiveSelf();
    }

    void ExpectBarNeverMovesBack() {
        // Starts at 1, so an empty list or a single value passes; tests therefore check the list's
        // size as well. Equal neighbours are allowed.
        for (std::size_t i = 1; i < m_progress.size(); ++i) {
            EXPECT_GE(m_progress[i], m_progress[i - 1]) << "at " << i;
        }
    }

    using Names = std::vector<std::string>;
    // Compared whole with the loaded and unloaded lists, so the order counts.
    const Names m_menuGroup = {"WorldMap", "SquadScreen", "Shop", "Battle", "HatchScreen"};

    engine::TestHarness m_harness;
    SwitchCaller* m_caller = nullptr;
    Names m_loads;
    Names m_unloads;
    std::vector<float> m_progress;
    Names m_actions;
};

TEST_F(SceneSwitchingTest, SplashToWorldMapShowsOnlyTheWorldMapRoot) {
    LoadSingle("Splash");
    engine::RoutineHandle routine = Switch("WorldMap");
    RunUntilSettled();

    EXPECT_FALSE(routine.IsRunning());
    // Seven counted operations: unloading Splash, five menu loads and unloading the loading scene.
    // Loading the loading scene itself is not counted.
    EXPECT_EQ(ManageScenes::LoadTotal(), 7.f);
    EXPECT_EQ(ManageScenes::GetLoadedScenes(), m_menuGroup);
    EXPECT_EQ(m_loads, (Names{"LoadingScreen", "WorldMap", "SquadScreen", "Shop", "Battle", "HatchScreen"}));
    EXPECT_EQ(m_unloads, (Names{"Splash", "LoadingScreen"}));
    EXPECT_TRUE(RootShown("WorldMap"));
    for (const char* hidden : {"SquadScreen", "Shop", "Battle", "HatchScreen"}) {
        EXPECT_FALSE(RootShown(hidden)) << hidden;
        // True although the root is hidden, so this call can't tell whether a scene is shown.
        EXPECT_TRUE(ManageScenes::IsSceneActived(hidden)) << hidden;
    }
    EXPECT_EQ(m_actions, (Names{"app.open", "section.worldmap.open"}));
    ExpectBarNeverMovesBack();
    // The bar goes with its scene: the last it shows is the share before that unload.
    ASSERT_FALSE(m_progress.empty());
    EXPECT_NEAR(m_progress.back(), 6.f / 7.f, 1e-6f);

    // Inside the group only the shown scene changes.
    ASSERT_TRUE(ManageScenes::ChangeActiveMenuScene("Shop"));
    // No frame runs between the change and these checks, so it has to take effect at once.
    EXPECT_TRUE(RootShown("Shop"));
    EXPECT_EQ(m_harness->Scenes().ActiveScene()->Name(), "Shop");
}

TEST_F(SceneSwitchingTest, MenuGroupToGameTakesSevenOperationsAndKeepsTheLoadingScene) {
    LoadSingle("Splash");
    Switch("WorldMap");
    RunUntilSettled();
    Forget();

    Switch("Game");
    RunUntilSettled();

    EXPECT_EQ(ManageScenes::LoadTotal(), 7.f);
    // Stays at 6 because the loading scene, whose unload would be the seventh operation, is kept.
    // The bar still ends at 1, by a jump that this counter doesn't include.
    EXPECT_EQ(ManageScenes::LoadCurrent(), 6.f);
    EXPECT_EQ(m_unloads, m_menuGroup);
    EXPECT_EQ(m_loads, (Names{"LoadingScreen", "Game"}));
    EXPECT_EQ(ManageScenes::GetLoadedScenes(), (Names{"LoadingScreen", "Game"}));
    ExpectBarNeverMovesBack();
    // Guards the index size() - 2 below, which would wrap around with fewer than two values.
    ASSERT_GE(m_progress.size(), 2u);
    EXPECT_EQ(m_progress.back(), 1.f);
    // After the five unloads and the load of "Game", before the jump to 1.
    EXPECT_NEAR(m_progress[m_progress.size() - 2], 6.f / 7.f, 1e-6f);
    EXPECT_EQ(m_actions, (Names{"section.game.open"}));

    // The next switch leaves only the menu group, whatever "Game" did with its loading
    // scene meanwhile (without a match its controller leaves for the world map itself).
    Forget();
    Switch("WorldMap");
    RunUntilSettled();
    EXPECT_EQ(ManageScenes::GetLoadedScenes(), m_menuGroup);
}

TEST_F(SceneSwitchingTest, ASwitchAskedForDuringASwitchRunsAfterIt) {
    LoadSingle("Splash");
    engine::RoutineHandle first = Switch("WorldMap");
    // Far enough for the first switch to have begun but not ended, which the assertion confirms.
    // The single frame after the second call lets that one join the queue.
    m_harness.RunFrames(3);
    ASSERT_TRUE(ManageScenes::IsSwitching());
    engine::RoutineHandle second = Switch("Game");
    m_harness.RunFrames(1);
    EXPECT_EQ(ManageScenes::QueuedSwitches(), 1u);
    EXPECT_EQ(ManageScenes::CurrentTarget(), "WorldMap");

    RunUntilSettled();
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(second.IsRunning());
    // The loading scene appears twice: the first switch unloads it at its end and the second loads
    // it again, which shows that the two don't overlap.
    EXPECT_EQ(m_loads, (Names{"LoadingScreen", "WorldMap", "SquadScreen", "Shop", "Battle", "HatchScreen",
                              "LoadingScreen", "Game"}));
    EXPECT_EQ(ManageScenes::GetLoadedScenes(), (Names{"LoadingScreen", "Game"}));
    EXPECT_EQ(m_actions, (Names{"app.open", "section.worldmap.open", "section.game.open"}));
}

TEST_F(SceneSwitchingTest, ASingleLoadDropsTheRunningAndQueuedSwitches) {
    LoadSingle("Splash");
    engine::RoutineHandle first = Switch("WorldMap");
    m_harness.RunFrames(4);
    engine::RoutineHandle second = Switch("Game");
    m_harness.RunFrames(1);
    ASSERT_TRUE(ManageScenes::IsSwitching());

    ManageScenes::LoadSceneSingle("Error");
    RunUntilSettled();
    // Extra frames give a routine that had survived the single load time to show itself.
    m_harness.RunFrames(10);

    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(ManageScenes::GetLoadedScenes(), (Names{"Error"}));
    // Only "Game" is counted, since what the first switch had loaded before it was cut off depends
    // on the frame reached.
    EXPECT_EQ(std::count(m_loads.begin(), m_loads.end(), "Game"), 0);
    // The first switch was cut off before it tracked anything, so neither "app.open" nor a section
    // action may appear.
    EXPECT_TRUE(m_actions.empty());

    // The switcher still works afterwards.
    Switch("Login");
    RunUntilSettled();
    EXPECT_EQ(ManageScenes::GetLoadedScenes(), (Names{"Login"}));
}

TEST_F(SceneSwitchingTest, AnUnknownTargetIsRefusedBeforeTheLoadingSceneLoads) {
    LoadSingle("Splash");
    // Created before the switch so that the refusal is logged while the capture is alive.
    logging::ScopedLogCapture log;
    engine::RoutineHandle routine = Switch("Test");
    m_harness.RunFrames(5);

    EXPECT_FALSE(routine.IsRunning());
    EXPECT_TRUE(m_loads.empty());
    EXPECT_EQ(ManageScenes::GetLoadedScenes(), (Names{"Splash"}));
    EXPECT_TRUE(log.Contains("ManageScenes: \"Test\" is no scene group; the switch is refused"));
    // "HatchScreen" is a real scene, loaded with the "WorldMap" group, but it names no group of
    // its own and is refused as a target too.
    EXPECT_FALSE(ManageScenes::RequestChangeScene("HatchScreen", LoadingType::Default));
}

class LoadingManagerTest : public ::testing::Test {
protected:
    // Builds the loading screen straight into the active scene and runs one frame before the tests
    // use it. The tests check m_loading themselves, because a fatal assertion can't be used in a
    // constructor.
    LoadingManagerTest() {
        engine::Scene& scene = *m_harness->Scenes().ActiveScene();
        SceneTable::BuildLoadingScreen(scene);
        m_loading = m_harness->Find("Canvas_Loading")->GetComponent<LoadingManager>();
        m_harness.RunFrames(1);
    }

    engine::TestHarness m_harness;
    LoadingManager* m_loading = nullptr;
};

TEST_F(LoadingManagerTest, TheBarNeverMovesBackAndScalesToAtMostOne) {
    ASSERT_NE(m_loading, nullptr);
    engine::GameObject* bar = m_loading->m_levelProgressParent.Get();
    engine::GameObject* fill = m_loading->m_levelProgress.Get();
    ASSERT_NE(bar, nullptr);

    m_loading->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(bar->LocalScale().x, 0.5f);
    EXPECT_EQ(fill->Parent(), bar);
    // A lower value is dropped entirely: after 0.5, setting 0.3 leaves both the scale and the
    // stored progress at 0.5.
    m_loading->SetProgress(0.3f);
    EXPECT_FLOAT_EQ(bar->LocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(m_loading->CurrentProgress(), 0.5f);
    // Only the drawn scale is capped: 1.5 gives a scale of 1 while CurrentProgress keeps 1.5.
    m_loading->SetProgress(1.5f);
    EXPECT_FLOAT_EQ(bar->LocalScale().x, 1.f);
    EXPECT_FLOAT_EQ(m_loading->CurrentProgress(), 1.5f);
}

TEST_F(LoadingManagerTest, SplashLeavesTheTipAndPictureAloneAndMissingTipsAreEmpty) {
    ASSERT_NE(m_loading, nullptr);
    // A marker text that differs from the empty tip, so that leaving the text alone and clearing
    // it can be told apart.
    m_loading->m_flavorText->SetText("untouched");
    m_loading->SetLoadingType(LoadingType::Splash);
    EXPECT_EQ(m_loading->m_flavorText->Text(), "untouched");

    // No tables loaded: no tip list, an empty tip and no picture registered.
    m_loading->SetLoadingType(LoadingType::PVE);
    EXPECT_EQ(m_loading->m_flavorText->Text(), "");
    EXPECT_EQ(m_loading->m_loadingCnt->ChildCount(), 0u);

    // An empty builder is enough, since only the number of children is checked. The PVE step added
    // none, so the count of 1 comes from this picture.
    m_harness->Resources().RegisterTemplate("LoadingScreens/LoadingScreen_Quest",
                                            [](engine::GameObject&) {});
    m_loading->SetLoadingType(LoadingType::Quest);
    EXPECT_EQ(m_loading->m_loadingCnt->ChildCount(), 1u);
}

}  // namespace
}  // namespace shell
