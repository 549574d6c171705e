/*
 * Drives the nickname and avatar panel as a player would and compares what it shows with what the
 * backend received. Each case puts a name and an avatar into the profile, builds a panel on a new
 * root, presses its buttons and reads marks, active state and applied commands. The profile has to
 * be set before the panel opens, since the opened panel is expected to show it already. Where
 * table rows share one PanelRun, each row destroys its panel before the next one opens.
 */
#include "modes/AvatarManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "modes/AvatarView.h"
#include "pvpprofile/PanelRun.h"

namespace modes {
namespace {

using pvpprofile_test::PanelRun;

// The panel opened on a canvas of its own, its choices made.
AvatarManager& OpenPanel(PanelRun& run) {
    AvatarManager& panel = AvatarManager::Build(run.NewRoot());
    panel.GetGameObject().SetActive(true);
    // The frame after activation lets the choices appear, which callers index straight away.
    run.run->harness.Step();
    return panel;
}

// Which choice shows its selection mark; -1 for none, -2 for several.
int MarkedChoice(const AvatarManager& panel) {
    int marked = -1;
    for (std::size_t i = 0; i < panel.avatarList.size(); ++i) {
        if (!panel.avatarList[i]->m_selected->ActiveSelf()) continue;
        // The first mark stores its index and a second turns it into -2, which further marks leave
        // alone: marks on 0, 2 and 5 give 0, then -2, then -2 again.
        marked = marked == -1 ? static_cast<int>(i) : -2;
    }
    return marked;
}

// An index past the list throws from at() instead of pressing something else. The result only says
// whether the press went through, so callers check the mark separately.
bool Choose(PanelRun& run, AvatarManager& panel, std::size_t index) {
    return run.Press(panel.avatarList.at(index)->m_selectButton->GetGameObject());
}

TEST(AvatarManager, OpensOnTheProfilesNameAndAvatarAndClosesOnlyOnceItHoldsBoth) {
    struct Row {
        const char* name;
        std::string nickname, avatar;
        int marked;
        bool backCloses;
    };
    // Closing depends on both profile strings being filled, not on a visible mark: "Nobody"
    // matches no choice, so nothing is marked (-1), yet the back button closes the panel.
    const Row rows[] = {
        {"neither", "", "", -1, false},
        {"a nickname without avatar", "Quill", "", -1, false},
        {"an avatar without nickname", "", "Tidepup", 2, false},
        {"both", "Quill", "Tidepup", 2, true},
        {"an avatar no choice stands for", "Quill", "Nobody", -1, true},
    };
    PanelRun run;
    ASSERT_TRUE(run.reached);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        run.SetNameAndAvatar(row.nickname, row.avatar);
        AvatarManager& panel = OpenPanel(run);
        ASSERT_EQ(panel.avatarList.size(), 10u) << "one choice per species of the tables' avatar list";
        EXPECT_EQ(panel.avatarList.front()->GetName(), "Cindrel");
        EXPECT_EQ(panel.m_usernameText->Text(), row.nickname);
        EXPECT_EQ(MarkedChoice(panel), row.marked);
        ASSERT_TRUE(run.Press(panel.m_backButton->GetGameObject()));
        EXPECT_EQ(panel.GetGameObject().ActiveSelf(), !row.backCloses);
        run.run->harness->Destroy(&panel.GetGameObject());
    }
}

TEST(AvatarManager, ASecondChoiceClearsTheFirstsMarkAndTheSameChoiceStays) {
    PanelRun run;
    ASSERT_TRUE(run.reached);
    run.SetNameAndAvatar("", "");
    AvatarManager& panel = OpenPanel(run);
    ASSERT_GE(panel.avatarList.size(), 2u);
    ASSERT_TRUE(Choose(run, panel, 0));
    EXPECT_EQ(MarkedChoice(panel), 0);
    ASSERT_TRUE(Choose(run, panel, 1));
    EXPECT_EQ(MarkedChoice(panel), 1);
    // Pressing the chosen avatar again must not toggle it off, so the mark is expected to stay on
    // 1.
    ASSERT_TRUE(Choose(run, panel, 1));
    EXPECT_EQ(MarkedChoice(panel), 1);
    EXPECT_EQ(panel.m_selectedAvatar.Get(), panel.avatarList[1].Get());
}

TEST(AvatarManager, AMissingNicknameOrAvatarShowsOnlyItsMarkForTwoSecondsAndSendsNothing) {
    struct Row {
        const char* name;
        std::string typed;
        int choice;
        bool nicknameMark, avatarMark;
    };
    // The nickname is checked first: with both missing, only its mark appears. A choice of -1
    // leaves every avatar unpressed.
    const Row rows[] = {
        {"both missing: the nickname's mark only", "", -1, true, false},
        {"no nickname", "", 0, true, false},
        {"no avatar", "Quill", -1, false, true},
    };
    PanelRun run;
    ASSERT_TRUE(run.reached);
    run.SetNameAndAvatar("", "");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AvatarManager& panel = OpenPanel(run);
        panel.m_usernameText->SetText(row.typed);
        if (row.choice >= 0) {
            ASSERT_TRUE(Choose(run, panel, static_cast<std::size_t>(row.choice)));
        }
        ASSERT_TRUE(run.Press(panel.m_submitButton->GetGameObject()));
        EXPECT_EQ(panel.m_nicknameError->ActiveSelf(), row.nicknameMark);
        EXPECT_EQ(panel.m_avatarError->ActiveSelf(), row.avatarMark);
        // The two waits straddle the two seconds: at 1.9 the mark must still show, at 2.1 it must
        // be gone.
        run.run->harness.RunFor(1.9);
        EXPECT_EQ(panel.m_nicknameError->ActiveSelf() || panel.m_avatarError->ActiveSelf(),
                  row.nicknameMark || row.avatarMark);
        run.run->harness.RunFor(0.2);
        EXPECT_FALSE(panel.m_nicknameError->ActiveSelf());
        EXPECT_FALSE(panel.m_avatarError->ActiveSelf());
        // A command sent by mistake gets time to arrive; checked right after the press, the empty
        // list would prove little.
        run.Settle();
        EXPECT_TRUE(run.Applied(std::string(AvatarManager::k_command)).empty());
        run.run->harness->Destroy(&panel.GetGameObject());
    }
}

TEST(AvatarManager, SubmitsOnceAndRaisesOnSubmitOnlyWhenTheServerTookBoth) {
    struct Row {
        const char* name;
        // The client's choice under another name than the server lists.
        const char* foreignAvatar;
        bool taken;
    };
    const Row rows[] = {
        {"an avatar of the server's list", nullptr, true},
        {"an avatar the server refuses", "Nobody", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A run for each row, because an accepted submit changes the profile and adds to the
        // applied commands counted below.
        PanelRun run;
        ASSERT_TRUE(run.reached);
        run.SetNameAndAvatar("", "");
        AvatarManager& panel = OpenPanel(run);
        int submitted = 0;
        panel.OnSubmit.Add([&] { ++submitted; });
        // Renaming the fourth choice makes the client offer an avatar the server doesn't list. The
        // name is read back afterwards, so the expected command carries "Nobody" in that row.
        if (row.foreignAvatar != nullptr) panel.avatarList[3]->Init(row.foreignAvatar, nullptr);
        const std::string avatar = panel.avatarList[3]->GetName();
        panel.m_usernameText->SetText("Quill");
        ASSERT_TRUE(Choose(run, panel, 3));
        ASSERT_TRUE(run.Press(panel.m_submitButton->GetGameObject()));
        // The applied list also records a refused command, so this wait ends in both rows. The
        // reply still has to reach the client, hence the settling before the results are read.
        ASSERT_TRUE(run.Until([&] { return run.Applied(std::string(AvatarManager::k_command)).size() == 1; }));
        run.Settle();
        EXPECT_EQ(run.Applied(std::string(AvatarManager::k_command)).front(),
                  R"({"nickname":"Quill","avatar":")" + avatar + R"("})");
        EXPECT_EQ(submitted, row.taken ? 1 : 0);
        // A refusal shows the nickname's mark even though the avatar was the refused part.
        EXPECT_EQ(panel.m_nicknameError->ActiveSelf(), !row.taken);
        const std::shared_ptr<data::ProfileData> profile = run.LiveProfile();
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->Nickname.value_or(""), row.taken ? "Quill" : "");
        EXPECT_EQ(profile->Avatar.value_or(""), row.taken ? avatar : "");

        // Once taken a further submit sends nothing and the back button closes;
        // after a refusal the next one is sent again.
        ASSERT_TRUE(run.Press(panel.m_submitButton->GetGameObject()));
        run.Settle();
        // One entry means the second press sent nothing; two mean the refused submit was repeated.
        EXPECT_EQ(run.Applied(std::string(AvatarManager::k_command)).size(), row.taken ? 1u : 2u);
        ASSERT_TRUE(run.Press(panel.m_backButton->GetGameObject()));
        EXPECT_EQ(panel.GetGameObject().ActiveSelf(), !row.taken);
    }
}

}  // namespace
}  // namespace modes
