// The snapshot panel as a developer sees it over the battle: its buttons can be seen and
// hit, the selected index shows, and pressing through the hit test loads an entry.

#if KARVO_DEVTOOLS

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battleview/SnapshotPanelRig.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "render/PixelHarness.h"

namespace render {
namespace {

TEST(SnapshotLoaderDrawing, ButtonsWorkAndTheSelectedIndexShows) {
    battleview_test::SnapshotPanelRig rig(10);
    PixelHarness pixels(rig.Harness().GetEngine(), 540, 960);
    rig.loader->Show();
    engine::UiTestDriver ui(rig.Harness());
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(ui.PressButton("Previous"));
    EXPECT_EQ(rig.Label(), "3");

    pixels.Render();
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    EXPECT_TRUE(pixels.Shows(rig.loader->GetGameObject()));
    pixels.SavePng("SnapshotLoader-Entry3");

    ASSERT_TRUE(ui.PressButton("Load"));
    ASSERT_TRUE(ui.PressButton("Close"));
    EXPECT_EQ(rig.Entries(), 4u);
    pixels.Render();
    EXPECT_FALSE(pixels.Shows(rig.loader->GetGameObject()));
}

}  // namespace
}  // namespace render

#endif
