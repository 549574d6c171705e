/*
 * Pins down how the command queue batches, sends, resends and completes commands, with a scripted
 * client in place of the network. A profile command first applies its rule to the live profile,
 * then joins the queue; an idle queue posts at once, a busy one holds the command until the post
 * in flight is answered. The tests script an answer, step a frame, and read the sent requests,
 * m_completed and the order of entries in m_rig.events. Resets, token renewal and repeated
 * failures go through the request helper, whose reset hook leads back into the queue.
 */
#include "backend/CommandManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "WebRequestHelperTestSupport.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "devbackend/UrlForm.h"
#include "logging/Logger.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "shell/CommandQueueEvents.h"

namespace backend {
namespace {

using platform::ScriptedHttpClient;
using Reply = platform::ScriptedHttpClient::Reply;

constexpr std::int64_t k_nowSeconds = 1709287200;
constexpr const char* k_base = "https://login.test";
// Marker text carried as the purchase payload, so that the log test can search the captured lines
// for it.
constexpr const char* k_receipt = "SECRET-RECEIPT-PAYLOAD";

data::ProfileData FixtureProfile() {
    std::ifstream file(std::string(KARVO_FIXTURES_DIR) + "/profiles/profile.json", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    data::ProfileData profile;
    EXPECT_TRUE(json::Read(text.str(), profile));
    return profile;
}

// Arguments for a purchase command, already written as JSON. The transaction id T-42 is the part
// expected in the log; the payload is the part that must stay out of it.
std::string PurchaseArguments() {
    return R"({"InAppPurchaseData":null,"InAppDataSignature":null,"purchasedProduct":{"definition":{"m_Payouts":null,)"
           R"("id":"gems_100","storeSpecificId":"gems_100","type":0,"enabled":true},"metadata":null,)"
           R"("availableToPurchase":true,"transactionID":"T-42","receipt":null,"receiptJson":{"Store":"FakeStore",)"
           R"("TransactionID":"T-42","Payload":")" +
           std::string(k_receipt) + R"("},"hasReceipt":false}})";
}

// The queue on the scripted transport: every POST stays in flight until the test
// scripts its answer and steps a frame.
class CommandManagerTest : public testing::Test {
protected:
    // MakeClient() stores the raw client pointer while m_rig is being built, which works because
    // m_client is declared, and so initialized, before m_rig.
    CommandManagerTest() : m_rig(MakeClient()) {
        EXPECT_TRUE(Constants::SetBackend(std::string(R"({"login":")") + k_base +
                                          R"(","props":"https://props.test","aeon":"https://aeon.test",)"
                                          R"("pvp":"wss://pvp.test","friends":"https://friends.test"})"));
        data::PlayerProgressController& progress = data::PlayerProgressController::Instance();
        progress.Reset();
        // The extra 250 ms show that a command's timestamp is cut to whole seconds: 1709287200250
        // ms is sent as "1709287200".
        progress.SetDeviceClock([] { return k_nowSeconds * 1000 + 250; });
        progress.SetProfileData(std::make_shared<data::ProfileData>(FixtureProfile()));
        // The token is read through m_token at the time of the call, so a test can change it
        // between a post and its resend.
        m_manager = std::make_unique<CommandManager>(
            m_rig.Harness().GetEngine(), [this] { return m_token; }, m_resolver, progress);
        // Counting from 1 gives predictable ids: the first post carries req-1, the second req-2.
        m_manager->SetRequestIdSource([this] { return "req-" + std::to_string(++m_requestIds); });
        // Notes "reset" before passing the call on, so the event list shows the completions a
        // reset causes after the reset itself.
        m_rig.Helper().SetQueueReset([this] {
            m_rig.events.push_back("reset");
            m_manager->ResetQueue();
        });
        shell::CommandQueueEvents& events = Events();
        events.OnBlockingCommandStarted.Add([this] { m_rig.events.push_back("started"); });
        events.OnBlockingCommandEnded.Add([this] { m_rig.events.push_back("ended"); });
    }
    ~CommandManagerTest() override { data::PlayerProgressController::Instance().Reset(); }

    // The rig takes ownership of the client; the raw pointer kept here serves for scripting
    // replies and reading requests, and is valid as long as the rig keeps the client.
    std::unique_ptr<platform::HttpClient> MakeClient() {
        auto client = std::make_unique<ScriptedHttpClient>();
        m_client = client.get();
        return client;
    }
    shell::CommandQueueEvents& Events() {
        return m_rig.Harness()->Services().Get<shell::CommandQueueEvents>();
    }

    // A completion that records "name:error:text:status" and the order it ran in.
    CommandManager::Completion Record(const std::string& name) {
        // The name is copied into the callback, which runs long after Record has returned.
        return [this, name](bool error, std::string text, std::int64_t status) {
            m_rig.events.push_back(name);
            m_completed.push_back(name + ":" + (error ? "true" : "false") + ":" + text + ":" +
                                  std::to_string(status));
        };
    }
    // Gives the reply to the oldest unanswered request and steps one frame, in which the
    // completion runs and the next batch can leave. With two requests in flight, two calls answer
    // them in the order they were sent.
    void Answer(Reply reply) {
        m_client->Script(std::move(reply));
        m_rig.Harness().Step();
    }

    // Counts all requests sent so far, answered or not, resends and the mail list's GET included.
    std::size_t Posts() const { return m_client->Requests().size(); }
    const platform::HttpRequest& Post(std::size_t index) const { return m_client->Requests().at(index).request; }
    // Undoes the form encoding and returns the JSON array in the queue field. A body with other
    // fields, or none, records a failure; an empty string is returned when there is nothing to
    // read, so the test can go on.
    static std::string QueueField(const platform::HttpRequest& request) {
        const std::optional<devbackend::Fields> fields = devbackend::UrlForm::Decode(request.body);
        EXPECT_TRUE(fields && fields->size() == 1 && fields->front().first == "queue") << request.body;
        return fields && !fields->empty() ? fields->front().second : std::string();
    }
    // A missing header reads as "-", which keeps it apart from a header that is present but empty.
    static std::string Header(const platform::HttpRequest& request, std::string_view name) {
        const std::string* value = request.FindHeader(name);
        return value != nullptr ? *value : std::string("-");
    }
    // Checksum of the live profile as it stands now. To compare it with a command's hash, take it
    // right after that command, before another rule changes the profile.
    static std::string LiveChecksum() {
        return data::ProfileResolver::GenerateMD5(*data::PlayerProgressController::Instance().ProfileData());
    }

    data::ProfileResolver m_resolver{{}, {}};
    ScriptedHttpClient* m_client = nullptr;
    helpertest::HelperRig m_rig;
    std::optional<std::string> m_token = std::string("token-1");
    int m_requestIds = 0;
    std::unique_ptr<CommandManager> m_manager;
    std::vector<std::string> m_completed;
};

TEST_F(CommandManagerTest, QueueFieldsAreExactAndOnlyCommandsWithoutCompletionShareAPost) {
    m_manager->ProfileCommand("SetCurrentSquad", 3);
    // The hash is that of the profile after the rule ran, so it is taken here and not before the
    // command.
    const std::string squadHash = LiveChecksum();
    ASSERT_EQ(Posts(), 1u);
    EXPECT_EQ(Post(0).url, std::string(k_base) + "/enqueued-command");
    EXPECT_EQ(Header(Post(0), "X-Access-Token"), "token-1");
    EXPECT_EQ(Header(Post(0), "X-Request-Id"), "req-1");
    // The arguments travel as a string that holds JSON: the number 3 becomes "3", and further down
    // false becomes "false" and an empty optional "null".
    EXPECT_EQ(QueueField(Post(0)),
              R"([{"command":"SetCurrentSquad","arguments":"3","hash":")" + squadHash +
                  R"(","ClientProfile":null,"evnt":"","ts":"1709287200","endPoint":"/v1/command"}])");

    // Issued while the first POST is in flight: they wait, then travel together.
    m_manager->ProfileCommand("FinishTutorial", std::string(), R"({"Name":"tutorial"})");
    const std::string tutorialHash = LiveChecksum();
    m_manager->ProfileCommand("BuyCoinsWithGems", 100);
    const std::string coinsHash = LiveChecksum();
    // Each carries a completion, so each goes in a POST of its own.
    m_manager->ProfileBackendCommand("StartLevel", std::optional<int>(), "", Record("level"));
    m_manager->FriendsCommand("UpdateRelationship", false, "", Record("friends"));
    m_manager->PurchaseCommand("notify-payment", PurchaseArguments(), "",
                               [this](bool error, const std::string&, int status) {
                                   m_completed.push_back(std::string("purchase:") + (error ? "true" : "false") +
                                                         ":" + std::to_string(status));
                               });
    EXPECT_EQ(Posts(), 1u);
    // The command in flight is not counted; the five are the two profile commands, the level, the
    // friends command and the purchase.
    EXPECT_EQ(m_manager->GetQueue().size(), 5u);

    // Five answers for six commands: the first post, the pair that shares one, and the three that
    // travel alone. Each answer but the last lets the next post out.
    for (int answer = 0; answer < 5; ++answer) {
        Answer(Reply::Ok(R"({"result":1})"));
    }
    ASSERT_EQ(Posts(), 5u);
    EXPECT_EQ(QueueField(Post(1)),
              R"([{"command":"FinishTutorial","arguments":"\"\"","hash":")" + tutorialHash +
                  R"(","ClientProfile":null,"evnt":"{\"Name\":\"tutorial\"}","ts":"1709287200",)"
                  R"("endPoint":"/v1/command"},{"command":"BuyCoinsWithGems","arguments":"100","hash":")" +
                  coinsHash + R"(","ClientProfile":null,"evnt":"","ts":"1709287200","endPoint":"/v1/command"}])");
    // No local rule ran for this command or the friends command, so their hash is an empty string,
    // while the purchase sends null.
    EXPECT_EQ(QueueField(Post(2)), R"([{"command":"StartLevel","arguments":"null","hash":"","ClientProfile":null,)"
                                   R"("evnt":"","ts":"1709287200","endPoint":"/v1/command"}])");
    EXPECT_EQ(QueueField(Post(3)), R"([{"command":"UpdateRelationship","arguments":"false","hash":"",)"
                                   R"("ClientProfile":null,"evnt":"","ts":"1709287200","endPoint":"/v1/friends"}])");
    // Checked by its two ends, which skips the long escaped arguments. They are embedded as one
    // string, without being quoted as JSON a second time.
    const std::string purchase = QueueField(Post(4));
    EXPECT_TRUE(purchase.starts_with(R"([{"command":"notify-payment","arguments":"{\"InAppPurchaseData\":null,)"))
        << purchase;
    EXPECT_TRUE(purchase.ends_with(R"(","hash":null,"ClientProfile":null,"evnt":"","ts":"1709287200",)"
                                   R"("endPoint":"/v1/purchase-command"}])"))
        << purchase;
    // Request ids belong to posts, not to commands: the pair in the second post shares req-2.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Header(Post(i), "X-Request-Id"), "req-" + std::to_string(i + 1));
    }
    EXPECT_EQ(m_completed, (std::vector<std::string>{"level:false:{\"result\":1}:200",
                                                      "friends:false:{\"result\":1}:200", "purchase:false:200"}));
    EXPECT_FALSE(m_manager->IsBusy());
}

TEST_F(CommandManagerTest, TheNextBatchLeavesBeforeTheFirstCompletionRuns) {
    // Starts at 0, so the check for 2 also fails if the completion does not run at all.
    std::size_t postsWhenACompleted = 0;
    m_manager->ProfileCommand("SetCurrentSquad", 1, "", [&](bool, std::string, std::int64_t) {
        postsWhenACompleted = Posts();
    });
    m_manager->ProfileCommand("SetCurrentSquad", 2);
    m_manager->ProfileCommand("SetCurrentSquad", 3);
    m_manager->ProfileBackendCommand("GetNewMissions", 0, "", Record("missions"));
    Answer(Reply::Ok("first"));
    // By the time the first caller hears of its answer, the second post has gone out, so a command
    // issued from a completion cannot slip into that batch.
    EXPECT_EQ(postsWhenACompleted, 2u);
    const std::string second = QueueField(Post(1));
    EXPECT_NE(second.find(R"("arguments":"2")"), std::string::npos);
    EXPECT_NE(second.find(R"("arguments":"3")"), std::string::npos);
    // A command with a completion ends the batch before it, so this one waits for the third post.
    EXPECT_EQ(second.find("GetNewMissions"), std::string::npos) << "it carries a completion of its own";
    Answer(Reply::Ok("second"));
    ASSERT_EQ(Posts(), 3u);
    EXPECT_NE(QueueField(Post(2)).find("GetNewMissions"), std::string::npos);
}

TEST_F(CommandManagerTest, AKoRuleStillReplacesTheProfileAndIsQueued) {
    const int gems = data::PlayerProgressController::Instance().ProfileData()->Gems;
    // The rule refuses the amount and leaves the gems as they were, but the command is still sent,
    // with the checksum of the live profile after the refusal.
    const data::ProfileResolverResponse response = m_manager->ProfileCommand("BuyCoinsWithGems", 150);
    EXPECT_EQ(response.result, data::ProfileResolverResult::KO);
    EXPECT_EQ(data::PlayerProgressController::Instance().ProfileData()->Gems, gems);
    ASSERT_EQ(Posts(), 1u);
    EXPECT_NE(QueueField(Post(0)).find(R"("command":"BuyCoinsWithGems","arguments":"150","hash":")" + LiveChecksum()),
              std::string::npos);
}

TEST_F(CommandManagerTest, ARuleThatThrowsQueuesNothingAndKeepsTheProfile) {
    const std::string before = LiveChecksum();
    // The rule expects a number and throws on this text. The exception reaches the caller before
    // anything is stored or queued, so profile, post count and busy flag stay as they were.
    EXPECT_THROW(m_manager->ProfileCommand("SetCurrentSquad", std::string("two")), std::exception);
    EXPECT_EQ(LiveChecksum(), before);
    EXPECT_EQ(Posts(), 0u);
    EXPECT_FALSE(m_manager->IsBusy());
}

// Each way a command can end, and what its completion and the blocking events see.
TEST_F(CommandManagerTest, WithoutATokenEveryCommandCompletesOnceOnTheNextFrame) {
    m_token = std::string();
    m_manager->ProfileBackendCommand("StartLevel", 1, "", Record("level"));
    m_manager->ProfileCommand("SetCurrentSquad", 1, "", Record("squad"));
    EXPECT_TRUE(m_completed.empty()) << "never inside the call that queued it";
    // More frames than needed, to show that neither completion runs twice.
    m_rig.Harness().RunFrames(3);
    EXPECT_EQ(m_completed, (std::vector<std::string>{"level:true:No token stored.:0", "squad:true:No token stored.:0"}));
    // Only the backend command blocks input here: a profile command raises no started or ended,
    // even when it carries a completion. The block ends after the caller's completion has run.
    EXPECT_EQ(m_rig.events, (std::vector<std::string>{"started", "level", "ended", "squad"}));
    EXPECT_EQ(Posts(), 0u);
    EXPECT_FALSE(m_manager->IsBusy());

    // The queue is idle again: the next command goes out once a token is stored.
    m_token = "token-2";
    m_manager->ProfileCommand("SetCurrentSquad", 2);
    EXPECT_EQ(Posts(), 1u);
}

TEST_F(CommandManagerTest, ResetQueueCompletesTheBatchInFlightAndTheWaitingOnesOnce) {
    m_manager->ProfileBackendCommand("StartLevel", 1, "", Record("inFlight"));
    m_manager->FriendsCommand("UpdateRelationship", 2, "", Record("waiting"));
    m_manager->ResetQueue();
    // Completions run inside ResetQueue itself, without a frame in between: first the batch in
    // flight, then the waiting commands in the order they were queued.
    EXPECT_EQ(m_completed, (std::vector<std::string>{"inFlight:true:Queue reset.:0", "waiting:true:Queue reset.:0"}));
    // Blocks are counted per command. Two started entries need two ended entries, or the input
    // would stay blocked.
    EXPECT_EQ(m_rig.events, (std::vector<std::string>{"started", "started", "inFlight", "ended", "waiting", "ended"}));
    EXPECT_FALSE(m_manager->IsBusy());

    // The dropped POST's late answer reaches nobody; the next command went out at once.
    m_manager->ProfileCommand("SetCurrentSquad", 4, "", Record("next"));
    // The dropped post still counts among the requests sent, and does not hold the new one back. A
    // reset during a resend behaves differently, as a later test shows.
    EXPECT_EQ(Posts(), 2u);
    Answer(Reply::Ok("late"));
    Answer(Reply::Ok("next"));
    EXPECT_EQ(m_completed.size(), 3u);
    EXPECT_EQ(m_completed.back(), "next:false:next:200");
    // Still the two from the reset: the late answer must not end a block a second time.
    EXPECT_EQ(std::count(m_rig.events.begin(), m_rig.events.end(), "ended"), 2);
}

TEST_F(CommandManagerTest, AFailedPostIsResentOnceWithTheSameRequestIdAndAFreshToken) {
    m_manager->ProfileBackendCommand("StartLevel", 1, "", Record("level"));
    // Stands in for the login round trip. The first argument of done says whether renewal failed;
    // posting the call makes the renewal finish later instead of inside the request for it.
    m_rig.Helper().SetTokenRenewal([this](WebRequestHelper::RenewalCompletion done) {
        m_token = "token-renewed";
        m_rig.Harness()->Post([done = std::move(done)] { done(false, ""); });
    });
    Answer(Reply::Status(401));
    m_rig.Harness().RunFrames(2);
    ASSERT_EQ(Posts(), 2u);
    EXPECT_EQ(Header(Post(1), "X-Access-Token"), "token-renewed");
    // The same id and the same body mark the resend as a repeat of the first post; the token is
    // the one thing that changes.
    EXPECT_EQ(Header(Post(1), "X-Request-Id"), Header(Post(0), "X-Request-Id"));
    EXPECT_EQ(Post(1).body, Post(0).body);
    EXPECT_TRUE(m_completed.empty());

    Answer(Reply::Ok("resent"));
    EXPECT_EQ(m_completed, std::vector<std::string>{"level:false:resent:200"});
    // One started and one ended for the two posts, with no reset between them: a successful
    // renewal is not visible to the caller.
    EXPECT_EQ(m_rig.events, (std::vector<std::string>{"started", "level", "ended"}));
    EXPECT_FALSE(m_rig.ReachesScene("Error"));
}

TEST_F(CommandManagerTest, AResetDuringTheResendHoldsTheNextPostUntilTheResendIsAnswered) {
    m_manager->ProfileBackendCommand("StartLevel", 1, "", Record("level"));
    // A single step sees the failure, sends the resend and resets the queue, in that order.
    Answer(Reply::Status(500));
    // The resend left, then the helper reset the queue: the caller knows at once.
    ASSERT_EQ(Posts(), 2u);
    EXPECT_EQ(m_completed, std::vector<std::string>{"level:true:Queue reset.:0"});
    EXPECT_EQ(m_rig.events, (std::vector<std::string>{"started", "reset", "level", "ended"}));
    // Nobody waits for a completion any more, but the resend is still unanswered and keeps the
    // queue busy.
    EXPECT_TRUE(m_manager->IsBusy());

    m_manager->ProfileCommand("SetCurrentSquad", 2, "", Record("after"));
    EXPECT_EQ(Posts(), 2u) << "no second POST beside the resend";
    Answer(Reply::Ok("resent"));
    // The answer to the resend completes no command; its effect is to free the queue for the post
    // that was held.
    EXPECT_EQ(Posts(), 3u);
    EXPECT_EQ(m_completed.size(), 1u) << "the resend's answer completes nothing twice";
    Answer(Reply::Ok("after"));
    EXPECT_EQ(m_completed.back(), "after:false:after:200");
    // The successful resend does not call off the error scene that the first failure asked for.
    EXPECT_TRUE(m_rig.ReachesScene("Error"));
}

TEST_F(CommandManagerTest, AFailedPaymentReportTravelsAloneAndNeverRestartsTheGame) {
    m_manager->PurchaseCommand("notify-payment", PurchaseArguments(), "",
                               [this](bool error, const std::string&, int status) {
                                   m_completed.push_back(std::string("purchase:") + (error ? "true" : "false") +
                                                         ":" + std::to_string(status));
                               });
    m_manager->ProfileCommand("SetCurrentSquad", 2);
    ASSERT_EQ(Posts(), 1u);
    // A payment report gets one resend as well, but its failure does not reset the queue. That is
    // why the caller sees the real status 400 below instead of "Queue reset." with status 0.
    Answer(Reply::Status(400));
    ASSERT_EQ(Posts(), 2u) << "the one resend";
    EXPECT_EQ(Post(1).body, Post(0).body);
    Answer(Reply::Status(400));
    m_rig.Harness().RunFrames(2);
    // The record stays pending for the next start; the rule queued behind it still goes.
    EXPECT_EQ(m_completed, std::vector<std::string>{"purchase:true:400"});
    ASSERT_EQ(Posts(), 3u);
    EXPECT_NE(QueueField(Post(2)).find("SetCurrentSquad"), std::string::npos);
    EXPECT_EQ(QueueField(Post(2)).find("notify-payment"), std::string::npos);
    EXPECT_FALSE(m_rig.ReachesScene("Error"));
}

TEST_F(CommandManagerTest, AFailedRenewalLeavesTheQueueFreeForTheNextRun) {
    m_manager->ProfileBackendCommand("StartLevel", 1, "", Record("level"));
    m_rig.Helper().SetTokenRenewal([this](WebRequestHelper::RenewalCompletion done) {
        // Reports that the renewal failed. The helper then resets the queue instead of resending.
        m_rig.Harness()->Post([done = std::move(done)] { done(true, ""); });
    });
    Answer(Reply::Status(401));
    m_rig.Harness().RunFrames(2);
    EXPECT_EQ(m_completed, std::vector<std::string>{"level:true:Queue reset.:0"});
    EXPECT_FALSE(m_manager->IsBusy());
    m_manager->ProfileCommand("SetCurrentSquad", 2);
    // One post from before and one for this command: no resend took place, and the queue was left
    // free.
    EXPECT_EQ(Posts(), 2u);
    EXPECT_TRUE(m_rig.ReachesScene("Error"));
}

TEST_F(CommandManagerTest, AGoneCallerLosesItsCompletionButTheBlockEndsAnyway) {
    engine::GameObject& screen = m_rig.Harness()->CreateObject("Screen");
    // Passing a caller ties the completion to that object's life: if the object is gone when the
    // answer comes, the completion is dropped.
    m_manager->ProfileBackendCommand("StartLevel", 1, "", Record("screen"), CommandCaller(screen));
    m_rig.Harness()->Destroy(&screen);
    // Lets the engine carry out the destruction before the answer arrives; screen must not be used
    // from here on.
    m_rig.Harness().Step();
    Answer(Reply::Ok("{}"));
    EXPECT_TRUE(m_completed.empty());
    // The ended event does not depend on the caller. Were it dropped with the completion, the
    // input would stay blocked after a screen closes.
    EXPECT_EQ(m_rig.events, (std::vector<std::string>{"started", "ended"}));

    // The other kind of caller, a shared pointer. It is still held when the answer comes, so this
    // completion runs.
    auto owner = std::make_shared<int>(0);
    m_manager->ProfileCommand("SetCurrentSquad", 1, "", Record("owner"), CommandCaller(owner));
    Answer(Reply::Ok("{}"));
    EXPECT_EQ(m_completed, std::vector<std::string>{"owner:false:{}:200"});
}

TEST_F(CommandManagerTest, TheMailListGoesOutBesideABatchInFlight) {
    m_manager->ProfileCommand("SetCurrentSquad", 1);
    m_manager->ProfileBackendCommunityCommand(Record("mail"));
    // The mail list is a GET outside the command queue, so it does not wait for the post in
    // flight, though it does block input.
    ASSERT_EQ(Posts(), 2u);
    EXPECT_EQ(Post(1).url, std::string(k_base) + "/community");
    EXPECT_EQ(Post(1).method, platform::HttpMethod::Get);
    EXPECT_EQ(Header(Post(1), "X-Access-Token"), "token-1");
    // Scripted by address, since a plain reply would go to the older request, the post that is
    // still open.
    m_client->ScriptFor(std::string(k_base) + "/community", Reply::Ok("[]"));
    m_rig.Harness().Step();
    EXPECT_EQ(m_completed, std::vector<std::string>{"mail:false:[]:200"});
    EXPECT_EQ(m_rig.events, (std::vector<std::string>{"started", "mail", "ended"}));
}

TEST_F(CommandManagerTest, LogsNeverCarryTheReceiptNorAReplysProfile) {
    // Capturing starts before the command is issued, so the lines written while queuing are
    // searched along with those written for the answer.
    logging::ScopedLogCapture capture;
    m_manager->PurchaseCommand("notify-payment", PurchaseArguments(), "", {});
    const std::string answer = R"({"result":1,"profile":{"Nickname":"SECRET-PROFILE"}})";
    Answer(Reply::Ok(answer));
    EXPECT_TRUE(capture.Contains("Enqueuing Purchase command: notify-payment for transaction T-42"));
    for (const std::string& line : capture.Texts()) {
        EXPECT_EQ(line.find(k_receipt), std::string::npos) << line;
        EXPECT_EQ(line.find("SECRET-PROFILE"), std::string::npos) << line;
    }
    // The log gives the size of the answer in place of its text.
    EXPECT_TRUE(capture.Contains("Success: status 200, " + std::to_string(answer.size()) + " bytes"));
}

// The input blocker keeps this from happening; without it, a reply that replaces
// the live profile loses what a local rule did after that reply's batch left.
TEST_F(CommandManagerTest, AReplysProfileDropsLocalRulesAppliedAfterItsBatchLeft) {
    data::PlayerProgressController& progress = data::PlayerProgressController::Instance();
    // A copy, not a reference: the live profile is about to change, and the reply has to carry the
    // state from before.
    const data::ProfileData serverProfile = *progress.ProfileData();
    m_manager->ProfileBackendCommand("StartLevel", 1, "", [&](bool, std::string text, std::int64_t) {
        data::ProfileResolverResponse reply;
        ASSERT_TRUE(json::Read(text, reply));
        progress.SetProfileData(std::make_shared<data::ProfileData>(reply.profile));
    });
    // Applied to the live profile at once, although the command itself has to wait behind
    // StartLevel.
    m_manager->ProfileCommand("SetCurrentSquad", 3);
    EXPECT_EQ(progress.ProfileData()->CurrentSquad, 3);

    data::ProfileResolverResponse reply;
    reply.result = data::ProfileResolverResult::OK;
    reply.profile = serverProfile;
    // In this one step the waiting command is posted first, and then the completion replaces the
    // live profile with the one from the reply.
    Answer(Reply::Ok(json::Write(reply)));
    // The local change is gone from the live profile, while its command, already
    // on its way with the checksum of the profile it made, still reaches the backend.
    EXPECT_EQ(progress.ProfileData()->CurrentSquad, serverProfile.CurrentSquad);
    ASSERT_EQ(Posts(), 2u);
    EXPECT_NE(QueueField(Post(1)).find(R"("command":"SetCurrentSquad","arguments":"3")"), std::string::npos);
}

}  // namespace
}  // namespace backend
