// The top bar as a player sees it, built from a profile on a menu canvas, on
// both sides of the canvas scaler's 9:16 threshold, alone and with the
// refill-energy popup open. The frames land under the build tree
// (render-frames/).

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Image.h"
#include "render/PixelHarness.h"
#include "shell/SceneTable.h"
#include "shell/TopBarFixture.h"
#include "shell/TopBarManager.h"
#include "shell/widgets/AdaptCanvasScalerMatch.h"

namespace render {
namespace {

struct ScreenSize {
    const char* name;
    int width;
    int height;
};

void PrintTo(const ScreenSize& size, std::ostream* out) { *out << size.name; }

class TopBarDrawingTest : public testing::TestWithParam<ScreenSize> {
protected:
    TopBarDrawingTest() : m_pixels(m_harness.GetEngine(), GetParam().width, GetParam().height) {
        // Level 2 with 50 of 160, food in thousands, gems at the widest full number,
        // lives counting down.
        m_world.profile->XP = 150;
        m_world.profile->Food = 123456;
        m_world.profile->Gems = 100000;  // the widest number shown in full
        m_world.profile->Energy = data::GameProperty(shell::testing::TopBarWorld::k_now - 7 * 60, 12);
        engine::GameObject& canvas = shell::testing::AddMenuCanvas(m_harness->CreateObject("Canvas"));
        canvas.AddComponent<shell::AdaptCanvasScalerMatch>();
        // The screen behind the bar.
        engine::GameObject& screen = canvas.CreateChild("Screen");
        shell::SceneTable::Stretch(screen);
        screen.AddComponent<engine::Image>().SetColor({0.25f, 0.36f, 0.3f, 1.f});
        m_bar = &shell::TopBarManager::Build(canvas);
        m_harness.RunFrames(3);
    }

    std::string Frame(const std::string& what) const { return what + "-" + GetParam().name; }

    engine::TestHarness m_harness;
    shell::testing::TopBarWorld m_world;
    PixelHarness m_pixels;
    shell::TopBarManager* m_bar = nullptr;
};

TEST_P(TopBarDrawingTest, BarCanBeSeenAndUsed) {
    ASSERT_EQ(m_bar->m_foodText->Text(), "123K");
    ASSERT_EQ(m_bar->m_timeLeft->Text(), "13:00");
    m_pixels.Render();
    EXPECT_EQ(m_pixels.CheckButtons(), std::vector<std::string>{});
    EXPECT_EQ(m_pixels.CheckLabels(), std::vector<std::string>{});
    for (const char* name : {"LevelBadge", "XpBar", "EnergyBar", "FoodHolder", "GemsHolder"}) {
        const engine::GameObject* object = m_harness->Find(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(m_pixels.Shows(*object)) << name;
    }
    m_pixels.SavePng(Frame("TopBar"));
}

TEST_P(TopBarDrawingTest, RefillPopupCoversTheScreenWithItsCloseButtonInReach) {
    m_bar->BuyEnergyButton();
    m_harness.RunFrames(2);
    m_pixels.Render();
    // The shade takes the bar's buttons out of reach; the popup's own close
    // button is seen and hit.
    EXPECT_EQ(m_pixels.CheckButtons(), (std::vector<std::string>{
                                           "button Canvas/TopBar/LivesGroup/BTN_BuyEnergy cannot be both seen and hit",
                                           "button Canvas/TopBar/FoodGroup/BTN_BuyFood cannot be both seen and hit",
                                           "button Canvas/TopBar/GemsGroup/BTN_BuyGems cannot be both seen and hit",
                                       }));
    EXPECT_EQ(m_pixels.CheckLabels(), std::vector<std::string>{});
    const engine::GameObject* close = m_harness->Find("BTN_Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(m_pixels.Shows(*close));
    m_pixels.SavePng(Frame("TopBar-RefillEnergy"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TopBarDrawingTest,
                         testing::Values(ScreenSize{"540x960", 540, 960}, ScreenSize{"600x1300", 600, 1300},
                                         ScreenSize{"900x1200", 900, 1200}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             const std::string name = info.param.name;
                             return name == "540x960"    ? std::string("Aspect9To16")
                                    : name == "600x1300" ? std::string("Aspect046")
                                                         : std::string("Aspect3To4");
                         });

}  // namespace
}  // namespace render
