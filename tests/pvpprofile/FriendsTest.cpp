/*
 * Exercises the friends panel from button press to server effect and back. The relationship number
 * given to a row picks its buttons: 0 offers accept and decline, 1 invite and remove, 5 play and
 * reject, and the other tested numbers nothing. Presses lead to friends commands or to a
 * matchmaking join, which the tests read from the backend's records, while the outcome shows in
 * the row count, the notice and MatchmakingManager. That manager's state outlives a single test,
 * so it is reset before and after each one.
 */
#include "modes/FriendManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"
#include "modes/FriendsView.h"
#include "modes/MatchmakingManager.h"
#include "pvpprofile/PanelRun.h"

namespace modes {
namespace {

using pvpprofile_test::PanelRun;

// The code identifies the friend in relationship commands, as left_id; the email does so in
// invitations and join requests.
constexpr const char* k_friendCode = "F-77";
constexpr const char* k_friendEmail = "friend@x.com";

// Builds the panel over a started game for a player with a nickname, an avatar and an external id.
// When the world isn't reached, the constructor returns early and friends stays null, so each test
// asserts run.reached before it touches the panel.
class FriendsTest : public testing::Test {
protected:
    FriendsTest() {
        MatchmakingManager::ResetForTests();
        if (!run.reached) return;
        run.SetNameAndAvatar("Quill", "Embit");
        // This id is what the relationship commands are expected to carry as right_id and
        // modified_by.
        run.LiveProfile()->ExternalId = "E-1";
        friends = &FriendManager::Build(run.NewRoot());
        run.run->harness.Step();
    }
    // The body runs before the members are destroyed, so the manager is reset while the game in
    // run still exists.
    ~FriendsTest() override { MatchmakingManager::ResetForTests(); }

    // A row in the panel, opened as a caller that fills it would.
    FriendsView& AddRow(int relationship) {
        // The panel starts hidden, so it is shown before a row goes in and its buttons are
        // pressed.
        friends->panel->SetActive(true);
        FriendsView* row = friends->AddRow();
        EXPECT_NE(row, nullptr);
        row->SetFriendCode(k_friendCode);
        row->SetFriendEmail(k_friendEmail);
        row->SetUserNameTxt("Pal");
        row->setButtons(relationship);
        run.run->harness.Step();
        return *row;
    }
    // Needs a login record, which it dereferences unchecked; a record without an address gives an
    // empty string.
    static std::string Email() { return backend::LoginHandler::LoginData()->Email.value_or(""); }
    // Copies the join requests in the order the backend logged them. The count covers the whole
    // test unless the request log is cleared in between.
    std::vector<devbackend::ServerRequest> Joins() {
        std::vector<devbackend::ServerRequest> joins;
        for (const devbackend::ServerRequest& request : run.backend.RequestLog()) {
            if (request.path == MatchmakingManager::k_joinPath) joins.push_back(request);
        }
        return joins;
    }
    std::size_t Rows() const { return friends->contentParent->ChildCount(); }
    bool NoticeShown() const { return friends->errorPopup->ActiveSelf(); }

    logging::ScopedLogCapture log;
    PanelRun run;
    FriendManager* friends = nullptr;
};

TEST_F(FriendsTest, StartsWithItsOpenButtonHiddenAndNoRow) {
    ASSERT_TRUE(run.reached);
    EXPECT_FALSE(friends->openPanelBtn->GetGameObject().ActiveSelf());
    EXPECT_FALSE(friends->panel->ActiveSelf());
    EXPECT_EQ(Rows(), 0u);
    EXPECT_FALSE(NoticeShown());
}

TEST_F(FriendsTest, AFriendRequestIsAcceptedOrDeclinedOnTheServer) {
    ASSERT_TRUE(run.reached);
    // Accepted: the row moves last and offers an invitation instead.
    FriendsView& accepted = AddRow(0);
    // The second row makes the move visible: the accepted row starts as child 0 and must end as
    // child 1, behind this one.
    FriendsView& other = AddRow(1);
    ASSERT_EQ(accepted.leftButtonText->Text(), "Accept");
    ASSERT_EQ(accepted.rightButtonText->Text(), "Decline");
    ASSERT_TRUE(run.Press(accepted.leftButton->GetGameObject()));
    // The label changes once the answer is in, so waiting for it also guarantees that the command
    // has been applied.
    ASSERT_TRUE(run.Until([&] { return accepted.leftButtonText->Text() == "Invite"; }));
    // Accepting sends kind "1" and declining, further down, kind "2"; the player is the right side
    // and the one who modified the relationship.
    EXPECT_EQ(run.Applied("UpdateRelationship"),
              std::vector<std::string>{R"({"left_id":"F-77","right_id":"E-1","kind":"1","modified_by":"E-1"})"});
    EXPECT_EQ(accepted.rightButtonText->Text(), "Remove");
    EXPECT_EQ(friends->contentParent->Child(1), &accepted.GetGameObject());
    EXPECT_TRUE(log.Contains("From friends command returns"));
    // Its old actions are gone: "Remove" only logs, it declines nothing.
    ASSERT_TRUE(run.Press(accepted.rightButton->GetGameObject()));
    run.Settle();
    // Still the single accept: had the old decline action stayed on the right button, a second
    // command would be here.
    EXPECT_EQ(run.Applied("UpdateRelationship").size(), 1u);
    EXPECT_TRUE(log.Contains("Hey, you are removing a friend, but the implementation is not done yet!!"));
    EXPECT_EQ(Rows(), 2u);

    // Declined: the row goes.
    FriendsView& declined = AddRow(0);
    ASSERT_TRUE(run.Press(declined.rightButton->GetGameObject()));
    // The new row brought the count to 3, so 2 is reached only when the declined row has gone.
    ASSERT_TRUE(run.Until([&] { return Rows() == 2u; }));
    EXPECT_EQ(run.Applied("UpdateRelationship").back(),
              R"({"left_id":"F-77","right_id":"E-1","kind":"2","modified_by":"E-1"})");
    (void)other;
}

TEST_F(FriendsTest, ARejectedMatchInvitationIsRemovedOnTheServerWithTheRow) {
    ASSERT_TRUE(run.reached);
    FriendsView& row = AddRow(5);
    ASSERT_EQ(row.leftButtonText->Text(), "Play");
    ASSERT_EQ(row.rightButtonText->Text(), "Reject");
    ASSERT_TRUE(run.Press(row.rightButton->GetGameObject()));
    ASSERT_TRUE(run.Until([&] { return Rows() == 0u; }));
    const std::vector<std::string> sent = run.Applied("RemoveAcceptedInvitation");
    ASSERT_EQ(sent.size(), 1u);
    // The comparison stops where the value of ts begins, so that value is left open. The friend is
    // the inviter here, because the rejected invitation came from them.
    EXPECT_TRUE(sent[0].starts_with(R"({"inviter":"friend@x.com","invited":")" + Email() + R"(","ts":")")) << sent[0];
}

TEST_F(FriendsTest, OtherRelationshipsGiveTheButtonsNothing) {
    ASSERT_TRUE(run.reached);
    for (const int relationship : {2, 3, 4, 6, -1}) {
        SCOPED_TRACE(relationship);
        FriendsView& row = AddRow(relationship);
        EXPECT_EQ(row.leftButtonText->Text(), "");
        EXPECT_EQ(row.rightButtonText->Text(), "");
        // The buttons can still be pressed without a label; what must be absent is any effect.
        ASSERT_TRUE(run.Press(row.leftButton->GetGameObject()));
        ASSERT_TRUE(run.Press(row.rightButton->GetGameObject()));
    }
    run.Settle();
    EXPECT_TRUE(run.Applied("UpdateRelationship").empty());
    EXPECT_TRUE(run.Applied("RemoveAcceptedInvitation").empty());
    EXPECT_TRUE(Joins().empty());
    // None of the five rows is removed, so they add up over the loop.
    EXPECT_EQ(Rows(), 5u);
}

// Both ways in, the player is recorded as the inviter; the pair stays for the run.
TEST_F(FriendsTest, JoiningWithAFriendRecordsThePlayerAsInviterBothWays) {
    struct Row {
        const char* name;
        int relationship;
        std::vector<std::string> fields;
        bool rowStays;
    };
    ASSERT_TRUE(run.reached);
    const std::string email = Email();
    ASSERT_FALSE(email.empty());
    // The form differs by direction: an invitation names both sides and the player's nickname,
    // while accepting names the friend as inviter and the player only as name.
    const Row rows[] = {
        {"inviting", 1, {"inviter", email, "invited", k_friendEmail, "name", email, "inviterName", "Quill"}, true},
        {"accepting an invitation", 5, {"inviter", k_friendEmail, "name", email}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the checking flag as well; left set by the previous row, it would end the wait
        // below before this row's join had happened.
        MatchmakingManager::ResetForTests();
        run.backend.ClearRequestLog();
        FriendsView& view = AddRow(row.relationship);
        // Taken after the row is added. Inviting goes from 1 to 1; accepting starts at 2, since
        // the first row is still there, and ends at 1.
        const std::size_t before = Rows();
        int joined = 0;
        view.OnJoined.Add([&] { ++joined; });
        ASSERT_TRUE(run.Press(view.leftButton->GetGameObject()));
        ASSERT_TRUE(run.Until([&] { return MatchmakingManager::Instance().b_checking; }));
        run.Settle();
        const std::vector<devbackend::ServerRequest> joins = Joins();
        ASSERT_EQ(joins.size(), 1u);
        // Names and values are flattened into one list, so the comparison covers the order of the
        // fields as well as their contents.
        std::vector<std::string> fields;
        for (const auto& [name, value] : joins[0].form) {
            fields.push_back(name);
            fields.push_back(value);
        }
        EXPECT_EQ(fields, row.fields);
        const std::string* token = joins[0].Header("X-Access-Token");
        EXPECT_TRUE(token != nullptr && !token->empty());
        // The recorded pair has the player as inviter even after accepting, where the form sent
        // just before named the friend.
        EXPECT_EQ(MatchmakingManager::invitation().Inviter.value_or(""), email);
        EXPECT_EQ(MatchmakingManager::invitation().Invited.value_or(""), k_friendEmail);
        EXPECT_EQ(joined, 1);
        EXPECT_EQ(Rows(), row.rowStays ? before : before - 1);
        EXPECT_TRUE(log.Contains("JoinMatchmakingWithFriend"));
        // The pair goes with the matchmaking client's later requests.
        MatchmakingManager::Instance().CheckStatus(false);
        // At least one poll must be logged first, or the loop below would have nothing to check
        // and pass.
        ASSERT_TRUE(run.Until([&] {
            for (const devbackend::ServerRequest& request : run.backend.RequestLog()) {
                if (request.path == MatchmakingManager::k_pollPath) return true;
            }
            return false;
        }));
        for (const devbackend::ServerRequest& request : run.backend.RequestLog()) {
            if (request.path != MatchmakingManager::k_pollPath) continue;
            ASSERT_NE(request.Field("Inviter"), nullptr);
            EXPECT_EQ(*request.Field("Inviter"), email);
            ASSERT_NE(request.Field("Invited"), nullptr);
            EXPECT_EQ(*request.Field("Invited"), k_friendEmail);
        }
        // Lets pending requests finish, so that they don't land in the next row's cleared log.
        run.Settle();
    }
}

TEST_F(FriendsTest, AJoinReplyWithoutInvitationShowsTheCancelledNoticeAndRemovesTheRow) {
    struct Row {
        const char* name;
        bool error;
        std::string text;
        bool cancelled;
        bool joined;
    };
    // The status decides, not the error flag: "NoInvitationFound" cancels with or without a failed
    // request. Other failures and unreadable text leave the row in place, show no notice and start
    // no checking.
    const Row rows[] = {
        {"no invitation", false, R"({"result":"KO","matchId":"","status":"NoInvitationFound"})", true, false},
        {"no invitation on a failed request", true, R"({"result":"KO","status":"NoInvitationFound"})", true, false},
        {"another failure", true, R"({"result":"KO","status":"Gone"})", false, false},
        {"unreadable", false, "<html>", false, false},
        {"joined", false, R"({"result":"OK","matchId":"","status":"Joined"})", false, true},
    };
    ASSERT_TRUE(run.reached);
    // From the backend: the friend's invitation is gone when the player plays it.
    {
        // Prepares the reply to this player's next join, so the press below goes through the real
        // request and its answer.
        run.backend.Pvp().AnswerNextJoin(Email(), std::string(FriendsView::k_noInvitation));
        FriendsView& view = AddRow(5);
        ASSERT_TRUE(run.Press(view.leftButton->GetGameObject()));
        ASSERT_TRUE(run.Until([&] { return NoticeShown(); }));
        // The rows are counted a frame after the notice, once the removal has gone through.
        run.run->harness.Step();
        EXPECT_EQ(friends->errorPopupBody->Text(), "Your match has been cancelled by your friend!!");
        EXPECT_EQ(Rows(), 0u);
        EXPECT_FALSE(MatchmakingManager::Instance().b_checking);
        EXPECT_FALSE(MatchmakingManager::invitation().Inviter.has_value());
        EXPECT_TRUE(run.backend.Pvp().MatchOf(Email()).empty());
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MatchmakingManager::ResetForTests();
        // A notice left open by an earlier row would otherwise pass for this one's.
        friends->errorPopup->SetActive(false);
        FriendsView& view = AddRow(5);
        const std::size_t before = Rows();
        int joined = 0;
        view.OnJoined.Add([&] { ++joined; });
        // The reply is handed over directly, which allows pairs of error flag and text to be tried
        // without a request.
        view.OnJoinReply(row.error, row.text, false);
        run.run->harness.Step();
        EXPECT_EQ(NoticeShown(), row.cancelled);
        if (row.cancelled) {
            EXPECT_EQ(friends->errorPopupTitle->Text(), "Match cancelled");
            EXPECT_EQ(friends->errorPopupBody->Text(), "Your match has been cancelled by your friend!!");
            EXPECT_TRUE(log.Contains("Tried to enter a match, but not found, so this should be closed"));
        }
        // Rows that stay pile up, so the count is relative: the two cancelled cases go from 1 to
        // 0, and the later ones stay at 1, 2 and 3.
        EXPECT_EQ(Rows(), row.cancelled ? before - 1 : before);
        EXPECT_EQ(joined, row.joined ? 1 : 0);
        EXPECT_EQ(MatchmakingManager::Instance().b_checking, row.joined);
        // The pair is recorded only by a successful join; after a failure no invitation may remain
        // for later requests.
        EXPECT_EQ(MatchmakingManager::invitation().Invited.has_value(), row.joined);
    }
}

}  // namespace
}  // namespace modes
