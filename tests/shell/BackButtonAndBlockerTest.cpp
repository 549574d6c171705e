/*
 * Checks two things that stand between the player and the game: the stack of actions behind the
 * Escape key and the cover that blocks input while commands run. The back key tests send a real
 * key press through the engine's input, step the frames and read a list to which the stacked
 * actions append their names. The blocker tests raise the command queue's start and end events by
 * hand, then read the pending count and the cover's active flag. Both fixtures run one frame
 * before the test body, so their components have already taken part in a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/testing/TestHarness.h"
#include "shell/BackButtonManager.h"
#include "shell/CommandQueueEvents.h"
#include "shell/ExitGamePopup.h"
#include "shell/InputBlocker.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"

namespace shell {
namespace {

class BackButtonManagerTest : public ::testing::Test {
protected:
    BackButtonManagerTest() {
        engine::GameObject& object = m_harness->CreateObject("BackButtonManager");
        m_back = &object.AddComponent<BackButtonManager>();
        engine::GameObject& popupObject = m_harness->CreateObject("CNT_ExitGamePopup");
        m_popup = &popupObject.AddComponent<ExitGamePopup>();
        popupObject.SetActive(false);
        // The hook holds a Ref and tests it at call time, so it does nothing if the popup has been
        // destroyed by then.
        m_back->SetExitGamePopup([popup = engine::Ref<ExitGamePopup>(m_popup)] {
            if (popup) {
                popup->ShowPopup();
            }
        });
        m_harness.RunFrames(1);
    }

    void PressBack() {
        // Down in the next frame, up in the one after.
        engine::Input::Of(m_harness.GetEngine()).PressKey(engine::KeyCode::Escape);
        // Both frames are needed: without the release, a second PressBack would not count as a new
        // press of the key.
        m_harness.RunFrames(2);
    }

    engine::TestHarness m_harness;
    BackButtonManager* m_back = nullptr;
    ExitGamePopup* m_popup = nullptr;
    std::vector<std::string> m_ran;
};

// Each action removes itself while it runs, so the manager has to cope with its stack changing
// under the call. The last one stored runs first, and one press runs one action.
TEST_F(BackButtonManagerTest, TheKeyRunsTheTopActionThenTheExitPopup) {
    m_back->StoreBackAction([this] {
        m_ran.push_back("lower");
        m_back->RemoveBackAction();
    });
    m_back->StoreBackAction([this] {
        m_ran.push_back("top");
        m_back->RemoveBackAction();
    });

    PressBack();
    EXPECT_EQ(m_ran, (std::vector<std::string>{"top"}));
    PressBack();
    EXPECT_EQ(m_ran, (std::vector<std::string>{"top", "lower"}));
    EXPECT_FALSE(m_popup->GetGameObject().ActiveSelf());

    // Nothing stacked: the quit popup opens, and stays what the key opens.
    PressBack();
    EXPECT_TRUE(m_popup->GetGameObject().ActiveSelf());
    m_popup->ClosePopup();
    EXPECT_FALSE(m_popup->GetGameObject().ActiveSelf());
}

TEST_F(BackButtonManagerTest, BlockedPressesAreDroppedAndActionsThatStayRunAgain) {
    m_back->StoreBackAction([this] { m_ran.push_back("stays"); });
    m_back->m_blockedBackButton = true;
    PressBack();
    EXPECT_TRUE(m_ran.empty());
    m_back->m_blockedBackButton = false;
    // The extra frame shows that a press made while blocked is lost, not held back until the block
    // is lifted.
    m_harness.RunFrames(1);
    EXPECT_TRUE(m_ran.empty());
    PressBack();
    PressBack();
    EXPECT_EQ(m_ran, (std::vector<std::string>{"stays", "stays"}));

    // An empty exit action takes the place of the popup hook and also clears the stack, here from
    // 1 to 0. Removing from the empty stack must do no harm, and the next press then runs nothing.
    m_back->ChangeExitAction({});
    EXPECT_EQ(m_back->StoredActionCount(), 0u);
    m_back->RemoveBackAction();
    PressBack();
    EXPECT_EQ(m_ran.size(), 2u);
    EXPECT_FALSE(m_popup->GetGameObject().ActiveSelf());
}

TEST_F(BackButtonManagerTest, TheQuitPopupQuitsThroughTheInstalledHook) {
    int quits = 0;
    // No hook is installed yet, so this call must simply return. The count of 1 below comes from
    // the second call alone.
    m_popup->ExitGame();
    ExitGamePopup::QuitHookOf(m_harness.GetEngine()).quit = [&quits] { ++quits; };
    m_popup->ExitGame();
    EXPECT_EQ(quits, 1);
}

class InputBlockerTest : public ::testing::Test {
protected:
    InputBlockerTest() {
        SceneTable::Register(m_harness->Scenes());
        engine::GameObject& object = m_harness->CreateObject("InputBlocker");
        m_blocker = &object.AddComponent<InputBlocker>();
        // The cover is a child object, so switching it off leaves the InputBlocker's own object
        // active.
        engine::GameObject& overlay = object.CreateChild("Blocker");
        overlay.SetActive(false);
        m_blocker->Blocker = &overlay;
        m_harness.RunFrames(1);
        m_events = &m_harness->Services().Get<CommandQueueEvents>();
    }

    bool Blocked() const { return m_blocker->Blocker->ActiveSelf(); }

    engine::TestHarness m_harness;
    InputBlocker* m_blocker = nullptr;
    CommandQueueEvents* m_events = nullptr;
};

// Both kinds of command share one count: two starts make 2, the first end leaves 1 and the cover
// stays, the second end brings 0 and lifts it.
TEST_F(InputBlockerTest, OverlappingCommandsKeepTheScreenCoveredUntilTheLastEnds) {
    m_events->OnBlockingCommandStarted.Invoke();
    m_events->OnLoginCommandStarted.Invoke();
    EXPECT_TRUE(Blocked());
    m_events->OnBlockingCommandEnded.Invoke();
    EXPECT_TRUE(Blocked());
    m_events->OnLoginCommandEnded.Invoke();
    EXPECT_FALSE(Blocked());

    // Extra ends never take the count below 0.
    m_events->OnBlockingCommandEnded.Invoke();
    m_events->OnBlockingCommandEnded.Invoke();
    EXPECT_EQ(m_blocker->PendingBlockingCommands(), 0);
    // From 0 this start gives 1 and covers the screen. Had the two extra ends been counted, it
    // would only climb from -2 to -1 and leave the screen open.
    m_events->OnBlockingCommandStarted.Invoke();
    EXPECT_TRUE(Blocked());
}

TEST_F(InputBlockerTest, EverySingleLoadStartsTheCountAgain) {
    for (const char* scene : {"Error", "Update", "Splash"}) {
        // Two starts without an end leave 2 pending, which the single load has to bring back to 0.
        // The same blocker is read after each load, so its object has to outlive the scenes.
        m_events->OnBlockingCommandStarted.Invoke();
        m_events->OnBlockingCommandStarted.Invoke();
        ASSERT_TRUE(Blocked()) << scene;
        ManageScenes::LoadSceneSingle(scene);
        ASSERT_TRUE(m_harness.RunUntil([&] { return ManageScenes::GetLoadedScenes() == std::vector<std::string>{scene}; },
                                       1.0));
        EXPECT_EQ(m_blocker->PendingBlockingCommands(), 0) << scene;
        EXPECT_FALSE(Blocked()) << scene;
    }
    // An additive load keeps the count.
    m_events->OnBlockingCommandStarted.Invoke();
    ManageScenes::AddSceneToCurrentScene("Settings");
    m_harness.RunFrames(3);
    EXPECT_EQ(m_blocker->PendingBlockingCommands(), 1);
}

}  // namespace
}  // namespace shell
