// The lobby's nickname and avatar panel and its friends panel as a player sees
// them: the field, the avatar choices with the chosen one ringed, the marks and
// buttons; the friends list with a row of each kind and the cancelled-match notice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "modes/AvatarManager.h"
#include "modes/AvatarView.h"
#include "modes/FriendManager.h"
#include "modes/FriendsView.h"
#include "render/PixelHarness.h"
#include "shell/LocKit.h"
#include "shell/PopupLayout.h"
#include "shell/QueueRig.h"

namespace render {
namespace {

// Both tests build their panel under the one canvas made here and run it on the queue rig's
// engine. The canvas pointer is only borrowed: the object belongs to that engine and is gone after
// DestroyAllObjects.
class PvpProfileDrawing : public testing::Test {
protected:
    PvpProfileDrawing() {
        // The texts are loaded before a test builds its panel. A failed load is reported through
        // EXPECT because a constructor cannot use ASSERT, which returns from the function; the
        // test body still runs.
        const json::Result read =
            shell::LocKit::Instance().LoadLocKit(shell::testing::ReadFixture("tables/texts_en.json"));
        EXPECT_TRUE(read) << read.Message();
        Harness()->CreateObject("EventSystem").AddComponent<engine::EventSystem>();
        canvas = &Harness()->CreateObject("Canvas_Battle");
        shell::PopupLayout::AddCanvas(*canvas, 10);
    }
    // The body of a destructor runs before the members are destroyed, so the objects go while the
    // rig and its engine still exist.
    ~PvpProfileDrawing() override { Harness()->DestroyAllObjects(); }

    engine::TestHarness& Harness() { return m_queue.Harness(); }

    shell::testing::QueueRig m_queue;
    engine::GameObject* canvas = nullptr;
};

TEST_F(PvpProfileDrawing, TheAvatarPanelShowsItsFieldChoicesMarksAndButtons) {
    // The live profile is shared static state, so name and avatar are emptied before Build to give
    // the panel nothing to start from.
    shell::testing::QueueRig::LiveProfile().Nickname = "";
    shell::testing::QueueRig::LiveProfile().Avatar = "";
    PixelHarness pixels(Harness().GetEngine(), 540, 960);
    modes::AvatarManager& panel = modes::AvatarManager::Build(*canvas);
    panel.GetGameObject().SetActive(true);
    Harness().Step();
    // Stops the test here on a wrong count, since avatarList[2] is indexed further down.
    ASSERT_EQ(panel.avatarList.size(), 10u);

    pixels.Render();
    EXPECT_TRUE(pixels.Shows(panel.m_usernameText->GetGameObject()));
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
    pixels.SavePng("Battle-AvatarPanel-Empty");

    // Submitting with nothing shows the nickname's mark; then a name and a choice.
    engine::UiTestDriver ui(Harness());
    ASSERT_TRUE(ui.Press(panel.m_submitButton->GetGameObject()));
    // The name is set after the failed submit and nothing is submitted again, so the frame below
    // holds both the nickname's mark and the ring on the third avatar.
    panel.m_usernameText->SetText("Quill");
    ASSERT_TRUE(ui.Press(panel.avatarList[2]->m_selectButton->GetGameObject()));
    Harness().Step();
    pixels.Render();
    EXPECT_TRUE(pixels.Shows(*panel.m_nicknameError));
    EXPECT_TRUE(pixels.Shows(*panel.avatarList[2]->m_selected));
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
    pixels.SavePng("Battle-AvatarPanel-Chosen");
}

TEST_F(PvpProfileDrawing, AShownFriendsPanelShowsItsRowsAndTheCancelledNotice) {
    PixelHarness pixels(Harness().GetEngine(), 540, 960);
    modes::FriendManager& friends = modes::FriendManager::Build(*canvas);
    Harness().Step();
    // The panel is switched on directly, not through openPanelBtn, which must be out of sight
    // while the panel is up.
    friends.panel->SetActive(true);
    const char* names[] = {"Asking Pal", "Old Pal", "Inviting Pal"};
    // Paired with names by index: the row "Inviting Pal" gets relationship 5.
    const int relationships[] = {0, 1, 5};
    for (int i = 0; i < 3; ++i) {
        modes::FriendsView* row = friends.AddRow();
        ASSERT_NE(row, nullptr);
        row->SetUserNameTxt(names[i]);
        row->setButtons(relationships[i]);
    }
    Harness().Step();

    pixels.Render();
    EXPECT_FALSE(pixels.Shows(friends.openPanelBtn->GetGameObject()));
    EXPECT_TRUE(pixels.Shows(friends.codeInput->GetGameObject()));
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
    pixels.SavePng("Battle-FriendsPanel");

    modes::FriendsView* last = friends.contentParent->Child(2)->GetComponent<modes::FriendsView>();
    ASSERT_NE(last, nullptr);
    // The refused reply is handed straight to the row, so no request has to be sent for the notice
    // to appear.
    last->OnJoinReply(false, R"({"result":"KO","status":"NoInvitationFound"})", false);
    Harness().Step();
    pixels.Render();
    EXPECT_TRUE(pixels.Shows(*friends.errorPopupBody->GetGameObject().Parent()));
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    // The notice covers the panel: only the panel's buttons may be out of reach.
    std::vector<std::string> unreachable = pixels.CheckButtons();
    // Lines whose path runs through CNT_Friends are dropped and the rest must be empty, so a
    // button outside the panel that cannot be hit still fails the test.
    std::erase_if(unreachable, [](const std::string& line) { return line.find("/CNT_Friends/") != std::string::npos; });
    EXPECT_EQ(unreachable, std::vector<std::string>{});
    pixels.SavePng("Battle-FriendsPanel-Cancelled");
}

}  // namespace
}  // namespace render
