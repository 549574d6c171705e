/*
 * Presses the buttons of a built top bar and checks the energy popup's texts, its tracked action,
 * its blocking of touches and its entry on the back-key stack. Opening makes a clone of a hidden
 * template and stores one back action, and closing has to take both away. Frames run after a press
 * so that created and removed objects show up in a search by name.
 */
#include "economy/RefillEnergyPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/TestHarness.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/TopBarFixture.h"

namespace economy {
namespace {

// A top bar on a canvas that takes touches, the back-key stack and a record
// of the tracked actions.
class RefillEnergyPopupTest : public ::testing::Test {
protected:
    RefillEnergyPopupTest() {
        // The event system, the back-key stack and the recording hook are all in place before the
        // bar is built and its first frames run.
        m_harness->CreateObject("EventSystem").AddComponent<engine::EventSystem>();
        m_back = &m_harness->CreateObject("BackButton").AddComponent<shell::BackButtonManager>();
        shell::AnalyticsHooks::Of(m_harness.GetEngine()).SendAction =
            [this](const std::string& action, const std::string& trigger, const std::string& type) {
                m_actions.push_back(action + " | " + trigger + " | " + type);
            };
        m_bar = &shell::TopBarManager::Build(shell::testing::AddMenuCanvas(m_harness->CreateObject("Canvas")));
        m_harness.RunFrames(2);
    }

    // Uses EXPECT because a fatal ASSERT needs a function returning void. A missing clone gives
    // null, so callers check the result before using it.
    RefillEnergyPopup* OpenPopup() {
        EXPECT_TRUE(m_driver.PressButton("BTN_BuyEnergy"));
        m_harness.RunFrames(1);
        engine::GameObject* popup = m_harness->Find("RefillEnergyPopup(Clone)");
        return popup != nullptr ? popup->GetComponent<RefillEnergyPopup>() : nullptr;
    }

    engine::TestHarness m_harness;
    shell::testing::TopBarWorld m_world;
    // Built over the harness, which therefore has to be declared first.
    engine::UiTestDriver m_driver{m_harness};
    shell::BackButtonManager* m_back = nullptr;
    shell::TopBarManager* m_bar = nullptr;
    std::vector<std::string> m_actions;
};

TEST_F(RefillEnergyPopupTest, TheEnergyButtonOpensACopyWithPriceAndLives) {
    RefillEnergyPopup* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->m_gemsCost->Text(), "30");
    EXPECT_EQ(popup->m_energyToGive->Text(), "x20");
    EXPECT_EQ(m_actions, (std::vector<std::string>{"popup.energy.open | button.prefightpopup.play | auto"}));
    EXPECT_EQ(m_back->StoredActionCount(), 1u);
    EXPECT_FALSE(m_bar->m_refillEnergyPopup->ActiveSelf()) << "the template stays hidden";
    // The shade takes the touches meant for the bar below.
    EXPECT_FALSE(m_driver.PressButton("BTN_BuyFood"));
}

TEST_F(RefillEnergyPopupTest, CloseButtonAndBackKeyCloseItAndPopTheirAction) {
    ASSERT_NE(OpenPopup(), nullptr);
    EXPECT_TRUE(m_driver.PressButton("BTN_Close"));
    m_harness.RunFrames(1);
    EXPECT_EQ(m_harness->Find("RefillEnergyPopup(Clone)"), nullptr);
    EXPECT_EQ(m_back->StoredActionCount(), 0u);

    // Opening again also shows that the first close left the button usable and the stack balanced.
    ASSERT_NE(OpenPopup(), nullptr);
    m_back->PlayBackAction();
    m_harness.RunFrames(1);
    EXPECT_EQ(m_harness->Find("RefillEnergyPopup(Clone)"), nullptr);
    EXPECT_EQ(m_back->StoredActionCount(), 0u);
}

TEST_F(RefillEnergyPopupTest, ASecondCloseTakesNoOtherScreensAction) {
    // Stands for another screen below the popup. Opening raises the count to 2 and the first close
    // brings it to 1. A second close that popped again would take this action, and the back key
    // would then do nothing for that screen.
    m_back->StoreBackAction([] {});
    RefillEnergyPopup* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(m_back->StoredActionCount(), 2u);
    // No frame runs between or after the two closes, as the popup is still asked for its state
    // below.
    popup->ClosePopup();
    popup->ClosePopup();
    EXPECT_EQ(m_back->StoredActionCount(), 1u);
    EXPECT_FALSE(popup->IsOpen());
}

}  // namespace
}  // namespace economy
