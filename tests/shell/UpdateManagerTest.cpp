/*
 * Loads the Update scene in a test engine, presses its button and checks that exactly one store
 * URL, built from the configured package id, reaches the opener callback.
 */
#include "shell/UpdateManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"

namespace shell {
namespace {

TEST(UpdateManager, TheUpdateButtonOpensTheStorePage) {
    engine::TestHarness harness;
    engine::Screen::Of(harness.GetEngine()).SetResolution(1080, 1920);
    SceneTable::Register(harness->Scenes());
    std::vector<std::string> opened;
    UpdateManager::StoreLinkOf(harness.GetEngine()) = {"com.example.karvo",
                                                       [&opened](const std::string& url) { opened.push_back(url); }};
    ManageScenes::LoadSceneSingle("Update");
    // Loading may take several frames, so the harness runs until the scene reports active; ASSERT
    // ends the test here if it never does.
    ASSERT_TRUE(harness.RunUntil([] { return ManageScenes::IsSceneActived("Update"); }, 1.0));
    harness.RunFrames(2);

    engine::UiTestDriver driver(harness);
    ASSERT_TRUE(driver.PressButton("RetryButton"));
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.example.karvo"}));
}

}  // namespace
}  // namespace shell
