/*
 * Checks the way out of the "Error" scene: its retry button, or a direct GoToSplash call, must
 * load "Splash" exactly once. The fixture starts each test inside "Error" and records the name of
 * every scene loaded, so a test compares the whole sequence of loads and not only where it ended.
 */
#include "backend/ErrorManager.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "shell/ErrorScene.h"

namespace backend {
namespace {

class ErrorManagerTest : public testing::Test {
protected:
    ErrorManagerTest() {
        engine::Screen::Of(m_harness.GetEngine()).SetResolution(1080, 1920);
        shell::ErrorScene::Register(m_harness->Scenes());
        // A bare scene is enough, since the tests read only its name.
        m_harness->Scenes().Register("Splash", [](engine::Scene& scene) { scene.CreateObject("SplashManager"); });
        // Added before the first load, so the record starts with "Error".
        m_harness->Scenes().OnSceneLoaded.Add([this](engine::Scene& scene, engine::LoadSceneMode) {
            m_loads.push_back(scene.Name());
        });
        m_harness->Scenes().LoadSceneAsync("Error");
        EXPECT_TRUE(RunUntilActive("Error"));
    }

    // Runs frames until the named scene is active and returns false if the limit of 1.0 passes
    // first. There may be no active scene during a switch, hence the null check.
    bool RunUntilActive(const std::string& name) {
        return static_cast<bool>(m_harness.RunUntil(
            [&] { return m_harness->Scenes().ActiveScene() != nullptr && m_harness->Scenes().ActiveScene()->Name() == name; },
            1.0));
    }

    engine::TestHarness m_harness;
    std::vector<std::string> m_loads;
};

TEST_F(ErrorManagerTest, TheRetryButtonLeadsBackToSplash) {
    engine::GameObject* retry = m_harness->Find("RetryButton");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->GetComponentInChildren<engine::Label>()->Text(), "#generic_retry");
    ASSERT_NE(m_harness->FindObjectOfType<ErrorManager>(), nullptr);

    engine::UiTestDriver driver(m_harness);
    ASSERT_TRUE(driver.PressButton("RetryButton"));
    EXPECT_TRUE(RunUntilActive("Splash"));
    EXPECT_EQ(m_loads, (std::vector<std::string>{"Error", "Splash"}));
}

TEST_F(ErrorManagerTest, PressesDuringTheSwitchStartItOnce) {
    ErrorManager* manager = m_harness->FindObjectOfType<ErrorManager>();
    ASSERT_NE(manager, nullptr);
    manager->GoToSplash();
    // No frame has run since the first call, so this one meets a switch that is still under way.
    manager->GoToSplash();
    EXPECT_TRUE(RunUntilActive("Splash"));
    // Gives a second load time to appear in the record.
    m_harness.RunFrames(3);
    EXPECT_EQ(m_loads, (std::vector<std::string>{"Error", "Splash"}));
}

}  // namespace
}  // namespace backend
