// The cross preview as a developer sees it: its buttons can be seen and hit,
// their labels show, and the chosen variant is drawn in the middle.

#if KARVO_DEVTOOLS

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/view/special_cross_test.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "render/PixelHarness.h"

namespace render {
namespace {

TEST(SpecialCrossPreviewDrawing, ButtonsWorkAndTheChosenVariantShows) {
    engine::TestHarness harness;
    PixelHarness pixels(harness.GetEngine(), 540, 960);
    board::special_cross_test::Register(harness->Scenes());
    harness->Scenes().LoadSceneAsync(board::special_cross_test::k_sceneName);
    ASSERT_TRUE(
        harness.RunUntil([&] { return harness->FindObjectOfType<board::special_cross_test>() != nullptr; }, 2.0));
    auto* preview = harness->FindObjectOfType<board::special_cross_test>();

    pixels.Render();
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    EXPECT_FALSE(pixels.Shows(*preview->fire));

    engine::UiTestDriver ui(harness);
    ASSERT_TRUE(ui.PressButton("FireButton"));
    pixels.Render();
    EXPECT_TRUE(pixels.Shows(*preview->fire));
    EXPECT_FALSE(pixels.Shows(*preview->water));
    pixels.SavePng("SpecialCrossPreview-Fire");
}

}  // namespace
}  // namespace render

#endif
