/*
 * Checks that client and backend agree when commands travel over real sockets instead of scripted
 * replies. A command changes the live profile locally, is posted by the queue, and is worked out
 * again by the backend on its own copy; the first test compares the results. The second makes the
 * command route fail and follows the post, its resend and the error scene. Network answers arrive
 * in their own time, so the tests pump the engine until a condition holds.
 */
#include "backend/CommandManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WebRequestHelperTestSupport.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "devbackend/DevBackend.h"
#include "devbackend/TestBackend.h"

namespace backend {
namespace {

using devbackend::ServerRequest;
using devbackend::ServerResponse;

constexpr std::int64_t k_nowSeconds = 1709287200;

// Parses the file anew on each call, so a test can change the live profile and still compare it
// with an untouched copy. Text that cannot be read records a failure but does not stop the caller.
data::ProfileData FixtureProfile() {
    std::ifstream file(std::string(KARVO_FIXTURES_DIR) + "/profiles/profile.json", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    data::ProfileData profile;
    EXPECT_TRUE(json::Read(text.str(), profile));
    return profile;
}

// The queue on the real HTTP client against the development backend, over
// loopback sockets, on an account seeded with the fixture profile.
class CommandManagerLoopbackTest : public devbackend::DevBackendSuite {
protected:

    CommandManagerLoopbackTest() : m_rig(MakeClient()) {
        s_backend->ClearRequestLog();
        // The account and the live profile below start from the same fixture, and the token
        // matches the one handed to the manager. Without that common start the comparison of
        // profiles would mean nothing.
        s_backend->SeedAccount("player-1", "token-1", FixtureProfile());
        const std::string base = s_backend->BaseUrl();
        EXPECT_TRUE(Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base + R"(","aeon":")" + base +
                                              R"(","pvp":"ws://127.0.0.1:1/pvp"})",
                                          true));
        data::PlayerProgressController& progress = data::PlayerProgressController::Instance();
        // The progress controller is a single instance shared by the whole process, so whatever an
        // earlier test left in it is cleared before the clock and profile are set.
        progress.Reset();
        progress.SetDeviceClock([] { return k_nowSeconds * 1000; });
        progress.SetProfileData(std::make_shared<data::ProfileData>(FixtureProfile()));
        m_manager = std::make_unique<CommandManager>(m_rig.Harness().GetEngine(), [] { return "token-1"; },
                                                     m_resolver, progress);
        m_manager->ConnectTo(m_rig.Helper());
    }
    ~CommandManagerLoopbackTest() override {
        // A test may have put a failing handler on the command route; registering the routes again
        // restores them for the tests that follow.
        s_backend->Commands().Register(s_backend->Routes());
        data::PlayerProgressController::Instance().Reset();
    }

    // Runs while m_rig is being constructed. m_client has to be declared before m_rig, or its
    // nullptr initializer would run afterwards and wipe the pointer stored here.
    std::unique_ptr<platform::HttpClient> MakeClient() {
        auto client = std::make_unique<platform::BeastHttpClient>();
        m_client = client.get();
        return client;
    }
    bool PumpUntilCompleted(std::size_t count) {
        return helpertest::PumpUntil(m_rig, *m_client, [&] { return m_rig.completions.size() >= count; });
    }
    std::vector<ServerRequest> QueuePosts() const {
        std::vector<ServerRequest> posts;
        for (const ServerRequest& request : s_backend->RequestLog()) {
            if (request.path == CommandManager::k_route) {
                posts.push_back(request);
            }
        }
        return posts;
    }

    data::ProfileResolver m_resolver{{}, {}};
    platform::BeastHttpClient* m_client = nullptr;
    helpertest::HelperRig m_rig;
    std::unique_ptr<CommandManager> m_manager;
};

TEST_F(CommandManagerLoopbackTest, TheBackendAnswersAMirroredCommandWithTheProfileTheClientComputed) {
    m_manager->ProfileCommand("BuyCoinsWithGems", 200);
    // The first command is already in flight, so this one waits for a post of its own. Its
    // completion therefore means that both have been answered.
    m_manager->ProfileCommand("FinishTutorial", std::string("SquadTutorial"), "", m_rig.Record());
    ASSERT_TRUE(PumpUntilCompleted(1));
    ASSERT_FALSE(m_rig.completions[0].error) << m_rig.completions[0].text;

    data::ProfileResolverResponse reply;
    ASSERT_TRUE(json::Read(m_rig.completions[0].text, reply));
    const data::ProfileData& live = *data::PlayerProgressController::Instance().ProfileData();
    // Comparing the written JSON covers all serialized fields at once.
    EXPECT_EQ(json::Write(reply.profile), json::Write(live));
    EXPECT_EQ(live.Gems, FixtureProfile().Gems - 2);
    EXPECT_TRUE(s_backend->Commands().Mismatches().empty());
    EXPECT_EQ(json::Write(*s_backend->Profiles().Get("player-1")), json::Write(live));
}

TEST_F(CommandManagerLoopbackTest, APostAndItsResendBothFailingOnA500LeadToError) {
    s_backend->Routes().Add("POST", std::string(CommandManager::k_route),
                            [](const ServerRequest&) { return ServerResponse::Error(500, "down"); });
    m_manager->ProfileBackendCommand("StartLevel", 1, "", m_rig.Record());
    // The completion is no sign of the end here: a queue reset can deliver it while the resend is
    // still unanswered. Waiting for two posts and an idle queue covers the whole exchange.
    ASSERT_TRUE(helpertest::PumpUntil(m_rig, *m_client, [&] { return QueuePosts().size() >= 2 && !m_manager->IsBusy(); }));
    EXPECT_TRUE(m_rig.ReachesScene("Error"));

    const std::vector<ServerRequest> posts = QueuePosts();
    ASSERT_EQ(posts.size(), 2u);
    ASSERT_NE(posts[0].Header("X-Request-Id"), nullptr);
    EXPECT_EQ(*posts[1].Header("X-Request-Id"), *posts[0].Header("X-Request-Id"));
    EXPECT_EQ(posts[1].body, posts[0].body);
    ASSERT_EQ(m_rig.completions.size(), 1u);
    // The caller is told of the reset, with status 0, and not of the 500 or its text.
    EXPECT_EQ(m_rig.completions[0], (helpertest::Completed{true, "Queue reset.", 0}));
}

}  // namespace
}  // namespace backend
