// The bottom bar as a player sees it on a phone-shaped screen: its tabs can be
// seen and pressed, their texts read, a badge and a gained amount stand out, and the reload popup
// covers the whole scene. The frames land under the build tree (render-frames/).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/TablesFixture.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "platform/testing/MemoryPreferences.h"
#include "render/PixelHarness.h"
#include "shell/BadgeManager.h"
#include "shell/BottonBarMenu.h"
#include "shell/LocKit.h"
#include "shell/Localize.h"
#include "shell/SceneTable.h"

namespace render {
namespace {

struct ScreenSize {
    const char* name;
    int width;
    int height;
};

// On both sides of 9:16: the 1080-unit layout is wider or narrower than the canvas.
class BottomBarDrawingTest : public testing::TestWithParam<ScreenSize> {
protected:
    BottomBarDrawingTest() : m_pixels(m_harness.GetEngine(), GetParam().width, GetParam().height) {
        EXPECT_TRUE(shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json")));
        m_badges = &shell::BadgeManager::Instance(m_harness.GetEngine(), m_preferences);

        engine::GameObject& canvas = m_harness->Scenes().ActiveScene()->CreateObject("Canvas");
        shell::SceneTable::AddCanvas(canvas);
        canvas.AddComponent<engine::GraphicRaycaster>();
        canvas.AddComponent<shell::Localize>();
        // The scene's own screen behind the bar.
        engine::GameObject& screen = canvas.CreateChild("Screen");
        shell::SceneTable::Stretch(screen);
        screen.AddComponent<engine::Image>().SetColor({0.16f, 0.2f, 0.28f, 1.f});
        m_bar = &shell::BottonBarMenu::Build(canvas, "WorldMap");
        m_harness.RunFrames(2);
    }

    // The harness's checks on the current frame, and its PNG.
    void ExpectSeenAndReadable(const std::string& frame, const std::vector<std::string>& blockedButtons = {}) {
        m_harness.RunFrames(1);
        m_pixels.Render();
        EXPECT_EQ(m_pixels.CheckButtons(), blockedButtons) << frame;
        EXPECT_EQ(m_pixels.CheckLabels(), std::vector<std::string>{}) << frame;
        m_pixels.SavePng(frame + "-" + GetParam().name);
    }

    engine::TestHarness m_harness;
    PixelHarness m_pixels;
    platform::MemoryPreferences m_preferences;
    shell::BadgeManager* m_badges = nullptr;
    shell::BottonBarMenu* m_bar = nullptr;
};

TEST_P(BottomBarDrawingTest, TabsBadgesAndTheReloadPopupCanBeSeenAndUsed) {
    ExpectSeenAndReadable("BottomBar-WorldMap");
    EXPECT_TRUE(m_pixels.Shows(m_bar->m_sagaMap->TabText()->GetGameObject()));
    EXPECT_EQ(m_bar->m_sagaMap->TabText()->Text(), "Map");

    m_badges->UpdateBadge(shell::BadgeType::Shop, 3, true);
    m_badges->UpdateBadge(shell::BadgeType::Hatch, 12, true);
    m_bar->StartCoroutine(m_bar->ShowBotLoot(m_bar->m_hatch, "250", 5.f));
    ExpectSeenAndReadable("BottomBar-badges");
    EXPECT_TRUE(m_pixels.Shows(m_bar->m_hatch->LootText()->GetGameObject()));
    EXPECT_TRUE(m_pixels.Shows(m_bar->m_shop->Badge()->GetGameObject()));
    // The shop tab's background changed colour with its badge.
    const engine::Rect shopRect = m_bar->m_shop->Background()->GetGameObject().WorldUiRect();
    const engine::Rect squadRect = m_bar->m_creatures->Background()->GetGameObject().WorldUiRect();
    // Overlay canvas: world units are screen pixels, from the bottom left.
    const auto pixelBelowTopLeft = [&](const engine::Rect& rect) {
        return m_pixels.PixelAt(static_cast<int>(rect.x + 6.f),
                                GetParam().height - static_cast<int>(rect.y + rect.height - 6.f));
    };
    EXPECT_NE(pixelBelowTopLeft(shopRect), pixelBelowTopLeft(squadRect));

    m_bar->reloadPropsPopUp->SetActive(true);
    // The popup covers every tab; only its own button can be pressed.
    std::vector<std::string> blocked;
    for (engine::GameObject* tab : m_bar->m_parent->Children()) {
        blocked.push_back("button " + tab->Path() + " cannot be both seen and hit");
    }
    ExpectSeenAndReadable("BottomBar-reload-popup", blocked);
    EXPECT_EQ(m_harness->Find("ReloadButton")->GetComponentInChildren<engine::Label>()->Text(), "Restart");
}

INSTANTIATE_TEST_SUITE_P(Screens, BottomBarDrawingTest,
                         testing::Values(ScreenSize{"540x960", 540, 960}, ScreenSize{"600x1300", 600, 1300}),
                         [](const testing::TestParamInfo<ScreenSize>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render
