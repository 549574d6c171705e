/*
 * Sends two tracked actions through a real HTTP client to a development backend on loopback and
 * checks what arrives. A probe route stores each form and answers by token: the first action is
 * accepted, the second is refused with 401. The test pumps the client until both exchanges are
 * over, then checks the first form's field order and envelope, and that the refusal ended up in
 * crash metadata without a token renewal or queue reset.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "AnalyticsRig.h"
#include "devbackend/DevBackend.h"
#include "devbackend/TestBackend.h"
#include "platform/BeastHttpClient.h"

namespace analytics {
namespace {

using devbackend::ServerRequest;
using devbackend::ServerResponse;
using testing::AnalyticsRig;

// Tracked actions over real loopback sockets to the development backend, with a
// "/track-action" that keeps what arrived and refuses a stale token with 401.
TEST(AnalyticsLoopback, TheBackendReceivesTheFormInOrderAndA401IsOnlyReported) {
    devbackend::TestBackend backend;
    std::mutex mutex;
    std::vector<devbackend::Fields> received;
    // Under a login base of its own, so that the backend's own tracking routes stay out of it.
    backend.Routes().Add("POST", "/probe/track-action", [&](const ServerRequest& request) {
        std::lock_guard lock(mutex);
        // Stored before the token is checked, so a refused request counts as received too.
        received.push_back(request.form);
        const std::string* token = request.Header("X-Access-Token");
        return token != nullptr && *token == "tok-live" ? ServerResponse::Json("{}")
                                                        : ServerResponse::Error(401, "stale token");
    });

    auto owned = std::make_unique<platform::BeastHttpClient>();
    // Taken before ownership moves into the rig; it stays valid as long as the rig keeps the
    // client.
    platform::BeastHttpClient* client = owned.get();
    AnalyticsRig rig(std::move(owned));
    const std::string base = backend.BaseUrl();
    ASSERT_TRUE(backend::Constants::SetBackend(R"({"login":")" + base + R"(/probe","props":")" + base + R"(","aeon":")" +
                                                   base + R"(","pvp":"ws://127.0.0.1:1/pvp"})",
                                               true));
    // Arrival alone is not enough: the route stores the form before its answer travels back, so
    // the client must also have nothing pending. The inner scope releases the mutex before the
    // wait, or the route could not store anything meanwhile. Returns false after 10,000 rounds
    // instead of hanging.
    const auto pumpUntil = [&](std::size_t count) {
        for (int guard = 0; guard < 10'000; ++guard) {
            {
                std::lock_guard lock(mutex);
                if (received.size() >= count && client->PendingCount() == 0) return true;
            }
            client->WaitForActivity(std::chrono::milliseconds(20));
            rig.Harness().Step();
        }
        return false;
    };

    rig.LogIn("tok-live", "player@mail.test");
    Analytics::SendAction("section.shop.open", "Shop", "user");
    ASSERT_TRUE(pumpUntil(1));
    rig.LogIn("tok-stale", "player@mail.test");
    Analytics::SendAction("popup.energy.open", "button.topbar.energy", "user");
    ASSERT_TRUE(pumpUntil(2));

    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 2u);
    std::vector<std::string> names;
    for (const auto& [name, value] : received[0]) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"action", "trigger", "type", "envelope", "appsflyerid"}));
    EXPECT_EQ(received[0][0].second, "section.shop.open");
    EXPECT_EQ(received[0][1].second, "Shop");
    EXPECT_EQ(received[0][4].second, "");
    const std::string& envelope = received[0][3].second;
    EXPECT_EQ(envelope.rfind(R"({"ClientTimestamp":{"Seconds":)", 0), 0u) << envelope;
    EXPECT_NE(envelope.find(R"("Sid":"tok-live","Uid":"")"), std::string::npos) << envelope;
    EXPECT_NE(envelope.find(R"("User":{"Id":"player@mail.test")"), std::string::npos) << envelope;
    EXPECT_EQ(rig.crashReporter->Metadata("exType"), "sendAction");
    EXPECT_EQ(rig.renewals, 0);
    EXPECT_EQ(rig.queueResets, 0);
}

}  // namespace
}  // namespace analytics
