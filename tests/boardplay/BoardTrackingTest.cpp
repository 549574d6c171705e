/*
 * Plays a swipe, a refused swipe and a special's double click on a rigged board and checks that
 * the tracked actions reach the development backend in that order. The suite seeds one account and
 * shares its backend, so recorded calls and process-wide analytics state are cleared around the
 * test. The board runs on the fake clock while HTTP takes real time, so the end of the test
 * alternates between waiting on the client and stepping the engine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "PlayRig.h"
#include "analytics/AnalyticsRig.h"
#include "analytics/AnalyticsServices.h"
#include "backend/Constants.h"
#include "backend/LoginData.h"
#include "backend/WebRequestHelper.h"
#include "data/ProfileData.h"
#include "devbackend/TestBackend.h"
#include "platform/CrashReporter.h"
#include "platform/BeastHttpClient.h"
#include "platform/testing/FakeAnalyticsSdk.h"
#include "platform/testing/FakeAttributionSdk.h"
#include "platform/testing/FixedSystemInfo.h"
#include "platform/testing/RecordingCrashReporter.h"

namespace boardplay_test {
namespace {

class BoardTracking : public devbackend::DevBackendSuite {
protected:
    static void SetUpTestSuite() {
        DevBackendSuite::SetUpTestSuite();
        s_backend->SeedAccount("player-7", "token-7", data::ProfileData{});
    }
    void SetUp() override {
        s_backend->ServiceRoutes().ClearCalls();
        analytics::testing::AnalyticsRig::ResetProcessState();
    }
    void TearDown() override {
        // Empty services replace the installed ones, whose loginRecord callback refers to a local
        // of the test body.
        analytics::AnalyticsServices::Install({});
        platform::CrashReporter::SetCurrent(nullptr);
        backend::Constants::Clear();
        analytics::testing::AnalyticsRig::ResetProcessState();
    }
};

// Logged in against the development backend, the board's tracked actions reach its
// "/track-action" in the order the moves were made.
TEST_F(BoardTracking, SwipesRefusedSwipesAndBombsReachTheBackend) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    auto owned = std::make_unique<platform::BeastHttpClient>();
    // Ownership moves to the WebRequestHelper below; the raw pointer is kept to wait on the client
    // and to read its pending count.
    platform::BeastHttpClient* client = owned.get();
    backend::WebRequestHelper::Create(rig.Engine(), std::move(owned));
    const std::string base = s_backend->BaseUrl();
    ASSERT_TRUE(backend::Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base + R"(","aeon":")" +
                                                   base + R"(","pvp":"ws://127.0.0.1:1/pvp"})",
                                               true));
    std::optional<backend::LoginData> record;
    record.emplace();
    // The seeded token of player-7, which lets the backend attach that user id to the calls, as
    // the last check expects.
    record->Token = "token-7";
    record->Email = "player@mail.test";
    auto reporter = std::make_shared<platform::RecordingCrashReporter>();
    platform::CrashReporter::SetCurrent(reporter);
    analytics::AnalyticsServices::Install({
        .systemInfo = std::make_shared<platform::FixedSystemInfo>(),
        .analyticsSdk = std::make_shared<platform::FakeAnalyticsSdk>(),
        .attributionSdk = std::make_shared<platform::FakeAttributionSdk>(),
        .loginRecord = [&record]() -> const backend::LoginData* { return &*record; },
        .loginSuccessful = [] { return true; },
    });
    rig.Frames(1);
    rig.Init();
    board::BoardController& c = rig.Controller();

    c.SwapOrbs({2, 3}, {2, 4}, -1);
    // The next move is made after this one has finished, so it isn't met by a moving board.
    ASSERT_TRUE(rig.RunUntil([&] { return !c.Moving(); }));
    c.SwapOrbs({5, 0}, {6, 0}, -1);
    ASSERT_TRUE(rig.RunUntil([&] { return !c.Moving(); }));
    // The cascade left a Water cross at (0,4).
    ASSERT_EQ(rig.Orb({0, 4})->GetOrbType(), OrbType::SpecialCross);
    c.CheckSpecialDoubleClick({0, 4}, -1);

    const auto tracked = [&] {
        std::vector<devbackend::Fields> forms;
        for (const auto& call : s_backend->ServiceRoutes().Calls()) {
            if (call.path == "/track-action") forms.push_back(call.fields);
        }
        return forms;
    };
    // Three forms alone don't end the loop; open requests must drain too. The guard limits it to
    // 2,000 rounds, at most about 40 seconds of waiting at 20 ms each, so a lost request ends in
    // the size assertion.
    for (int guard = 0; guard < 2'000 && (tracked().size() < 3 || client->PendingCount() > 0); ++guard) {
        client->WaitForActivity(std::chrono::milliseconds(20));
        rig.Harness().Step();
    }
    const std::vector<devbackend::Fields> forms = tracked();
    ASSERT_EQ(forms.size(), 3u);
    const char* actions[] = {"section.match.user.swipe", "section.match.user.swipeko", "section.match.user.bomb"};
    for (std::size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(actions[i]);
        // Fields are compared by position, so their order in the form matters; whatever follows
        // the third is left open.
        ASSERT_GE(forms[i].size(), 3u);
        EXPECT_EQ(forms[i][0], (std::pair<std::string, std::string>{"action", actions[i]}));
        EXPECT_EQ(forms[i][1], (std::pair<std::string, std::string>{"trigger", "user.interaction"}));
        EXPECT_EQ(forms[i][2], (std::pair<std::string, std::string>{"type", "user"}));
    }
    EXPECT_EQ(s_backend->ServiceRoutes().Calls().front().userId, "player-7");
}

}  // namespace
}  // namespace boardplay_test
