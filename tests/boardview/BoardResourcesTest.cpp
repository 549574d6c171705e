#include <gtest/gtest.h>

#include <string>

#include "BoardRig.h"
#include "logging/Logger.h"
#include "shell/ManageScenes.h"

namespace {

using boardview_test::BoardRig;

// The board with the loading screen of the scene change still up.
class BackgroundRig : public BoardRig {
public:
    BackgroundRig() {
        Engine().Scenes().Register(std::string(shell::ManageScenes::k_loadingScene), [](engine::Scene&) {});
        Engine().Scenes().LoadSceneAsync(shell::ManageScenes::k_loadingScene, engine::LoadSceneMode::Additive);
        Harness().Step();
    }

    bool LoadingScreenUp() { return shell::ManageScenes::IsSceneActived(shell::ManageScenes::k_loadingScene); }

    // Runs SetWorldCustomAssets to its end; false when it did not end within a second.
    bool ShowWorld(int world) {
        board::BoardController& controller = Controller();
        engine::RoutineHandle routine = controller.StartCoroutine(controller.SetWorldCustomAssets(world));
        // The load is still out after the frame it was asked in.
        m_endedAtOnce = !routine.IsRunning();
        return static_cast<bool>(Harness().RunUntil([&routine] { return !routine.IsRunning(); }, 1.0));
    }

    bool m_endedAtOnce = false;
};

struct WorldRow {
    int world;
    int entry;
};

class BoardBackgroundWorlds : public testing::TestWithParam<WorldRow> {};

TEST_P(BoardBackgroundWorlds, ShowsOneCopyOfTheWorldsEntryOnceItHasLoaded) {
    BackgroundRig rig;
    ASSERT_TRUE(rig.LoadingScreenUp());
    ASSERT_TRUE(rig.ShowWorld(GetParam().world));
    EXPECT_FALSE(rig.m_endedAtOnce);

    const std::string path = board::BoardTemplates::BackgroundPath(GetParam().entry + 1);
    const auto loaded = rig.Engine().Resources().Load<engine::ObjectTemplate>(path);
    EXPECT_EQ(rig.Resources().GetLoadedBackground(), loaded);
    engine::GameObject& container = *rig.View().m_backgroundContainer;
    ASSERT_EQ(container.ChildCount(), 1u);
    EXPECT_EQ(BoardRig::SpriteName(*container.Child(0)), "BG_Battle_World" + std::to_string(GetParam().entry + 1));
    // The loading screen goes once the background is there.
    rig.Harness().Step();
    EXPECT_FALSE(rig.LoadingScreenUp());
}

INSTANTIATE_TEST_SUITE_P(TwoEntries, BoardBackgroundWorlds,
                         testing::Values(WorldRow{-1, 0}, WorldRow{0, 0}, WorldRow{1, 0}, WorldRow{2, 1},
                                         WorldRow{3, 0}),
                         [](const testing::TestParamInfo<WorldRow>& info) {
                             const int world = info.param.world;
                             return (world < 0 ? "WorldMinus" + std::to_string(-world)
                                               : "World" + std::to_string(world));
                         });

// A slow disk: the routine waits out the load, and the loading screen stays up
// until the background is there.
TEST(BoardBackground, AHeldLoadHoldsTheRoutineAndTheLoadingScreenUntilItCompletes) {
    BackgroundRig rig;
    constexpr int k_heldFrames = 5;
    rig.Engine().Resources().HoldAsyncLoads(board::BoardTemplates::BackgroundPath(1), k_heldFrames);
    board::BoardController& controller = rig.Controller();
    engine::RoutineHandle routine = controller.StartCoroutine(controller.SetWorldCustomAssets(1));
    engine::GameObject& container = *rig.View().m_backgroundContainer;
    int frames = 0;
    while (routine.IsRunning() && frames < 60) {
        EXPECT_EQ(container.ChildCount(), 0u) << "frame " << frames;
        EXPECT_TRUE(rig.LoadingScreenUp()) << "frame " << frames;
        rig.Harness().Step();
        ++frames;
    }
    ASSERT_FALSE(routine.IsRunning());
    // Unheld, the load completes in the scene stage of the first frame and the
    // routine goes on in the second; held, both come k_heldFrames later.
    EXPECT_EQ(frames, k_heldFrames + 2);
    EXPECT_EQ(container.ChildCount(), 1u);
    // The unload was asked for in the frame the load completed.
    rig.Harness().Step();
    EXPECT_FALSE(rig.LoadingScreenUp());
    EXPECT_EQ(container.ChildCount(), 1u);
}

TEST(BoardBackground, DestroyingTheResourcesReleasesOnlyTheLoadedEntry) {
    BackgroundRig rig;
    engine::ResourceRegistry& resources = rig.Engine().Resources();
    const std::string first = board::BoardTemplates::BackgroundPath(1);
    const std::string second = board::BoardTemplates::BackgroundPath(2);
    // Someone else holds the first background.
    ASSERT_NE(resources.Load(first), nullptr);
    ASSERT_TRUE(rig.ShowWorld(2));
    ASSERT_TRUE(resources.IsLoaded(second));

    rig.Engine().Destroy(&rig.Board());
    rig.Harness().Step();
    EXPECT_FALSE(resources.IsLoaded(second));
    EXPECT_TRUE(resources.IsLoaded(first));
}

TEST(BoardBackground, WithoutBackgroundsTheRoutineEndsAndLogs) {
    BackgroundRig rig;
    rig.Resources().m_scenarios = std::make_shared<board::GameSceneScenarios>("Empty", std::vector<std::string>{});
    logging::ScopedLogCapture log;
    ASSERT_TRUE(rig.ShowWorld(1));
    EXPECT_EQ(rig.View().m_backgroundContainer->ChildCount(), 0u);
    EXPECT_TRUE(log.Contains("BoardResources: no background to load for world 1"));
}

TEST(BoardBackground, ColoursAndDecorationsOutsideTheListsAreNone) {
    BoardRig rig;
    board::BoardResources& resources = rig.Resources();
    resources.m_boardColors = {engine::Color{1.f, 0.f, 0.f, 1.f}};
    resources.m_boardDecoration = {nullptr};
    logging::ScopedLogCapture log;
    ASSERT_TRUE(resources.GetBoardColor(0).has_value());
    EXPECT_FLOAT_EQ(resources.GetBoardColor(0)->r, 1.f);
    EXPECT_FALSE(resources.GetBoardColor(1).has_value());
    EXPECT_FALSE(resources.GetBoardColor(-1).has_value());
    EXPECT_EQ(resources.GetBoardDecoration(1), nullptr);
    EXPECT_TRUE(log.Contains("BoardResources: no board colour for world 1"));
    EXPECT_TRUE(log.Contains("BoardResources: no board decoration for world 1"));
}

}  // namespace
