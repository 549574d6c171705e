// The start-up scenes as a player sees them, on both sides of the canvas
// scaler's 9:16 threshold: every button they offer can be seen and hit, every
// label with text shows. The frames land under the build tree (render-frames/).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devbackend/DevBackend.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Button.h"
#include "platform/ScopedTempFolder.h"
#include "render/DrawnGameRun.h"
#include "render/PixelHarness.h"
#include "shell/SceneTable.h"
#include "shell/SplashManager.h"

namespace render {
namespace {

struct ScreenSize {
    const char* name;
    int width;
    int height;
};

// The game drawn at one size.
class GameRun : public DrawnGameRun {
public:
    GameRun(devbackend::DevBackend& backend, const std::filesystem::path& folder, ScreenSize size)
        : DrawnGameRun(backend, folder, size.width, size.height) {}
};

class StartUpScenesTest : public testing::TestWithParam<ScreenSize> {
protected:
    StartUpScenesTest() { EXPECT_EQ(m_backend.Start(), ""); }

    std::string Frame(const std::string& scene) const { return scene + "-" + GetParam().name; }

    devbackend::DevBackend m_backend{devbackend::DevBackendOptions{KARVO_FIXTURES_DIR, 0}};
    platform::ScopedTempFolder m_folder;
};

TEST_P(StartUpScenesTest, SplashLoadingScreenAndWorldMapCanBeSeenAndUsed) {
    GameRun run(m_backend, m_folder.Path(), GetParam());
    ASSERT_TRUE(run.RunUntil([&] { return !run.splashProgress.empty() && run.splashProgress.back() >= 0.3f; }));
    ASSERT_LT(run.splashProgress.back(), 1.f);
    run.ExpectSeenAndReadable(Frame("Splash-midway"));
    engine::GameObject* bar = run.harness->Find("ProgressBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(run.pixels.Shows(*bar));

    ASSERT_TRUE(run.RunUntil([&] { return run.IsLoaded("LoadingScreen"); }));
    run.ExpectSeenAndReadable(Frame("LoadingScreen"));

    ASSERT_TRUE(run.RunUntil([&] { return run.ReachedWorldMap(); }));
    run.ExpectSeenAndReadable(Frame("WorldMap"));
    // The other scenes of the menu group are hidden: only the world map's page title shows.
    std::vector<std::string> titles;
    for (const engine::DrawItem& item : run.pixels.List().items) {
        for (const char* scene : {"WorldMap", "SquadScreen", "Shop", "Battle", "HatchScreen"}) {
            if (item.kind == engine::DrawKind::Text && item.text == scene) titles.push_back(item.text);
        }
    }
    EXPECT_EQ(titles, std::vector<std::string>{"WorldMap"});
}

TEST_P(StartUpScenesTest, AFailedStartUpOffersRetryAndLoginThatCanBeSeenAndHit) {
    {
        GameRun first(m_backend, m_folder.Path(), GetParam());
        ASSERT_TRUE(first.RunUntil([&] { return first.ReachedWorldMap(); }));
    }
    m_backend.Login().SetRefreshFailure(401);
    GameRun run(m_backend, m_folder.Path(), GetParam());
    shell::SplashManager* splash = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        splash = run.harness->FindObjectOfType<shell::SplashManager>();
        return splash != nullptr && splash->m_retryButton && splash->m_retryButton->GetGameObject().ActiveSelf();
    }));
    run.ExpectSeenAndReadable(Frame("Splash-failed"));
    EXPECT_TRUE(run.pixels.Shows(splash->m_retryButton->GetGameObject()));
    EXPECT_TRUE(run.pixels.Shows(splash->m_loginButton->GetGameObject()));
}

// The notices stand alone: they are loaded straight from the scene table, with
// the texts a start-up always has before anything can fail.
TEST_P(StartUpScenesTest, ErrorAndUpdateNoticesCanBeSeenAndUsed) {
    for (const char* name : {"Error", "Update"}) {
        engine::TestHarness harness;
        shell::SplashManager::AddFallbackTexts();
        PixelHarness pixels(harness.GetEngine(), GetParam().width, GetParam().height);
        shell::SceneTable::Register(harness->Scenes());
        harness->Scenes().LoadSceneAsync(name);
        harness.RunFrames(3);
        ASSERT_NE(harness->FindObjectOfType<engine::Button>(), nullptr) << name;
        pixels.Render();
        EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{}) << name;
        EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{}) << name;
        pixels.SavePng(Frame(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StartUpScenesTest,
                         testing::Values(ScreenSize{"540x960", 540, 960}, ScreenSize{"600x1300", 600, 1300}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             return std::string(info.param.name == std::string("540x960") ? "Aspect9To16" : "Aspect046");
                         });

}  // namespace
}  // namespace render
