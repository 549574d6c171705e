/*
 * Drives VersionGateway::Ask against a running local TestBackend and checks the three ways it can
 * end: the ready callback, the "Update" scene or the "Error" scene. Each row may replace the
 * version route, and then a fresh client and rig pump the request until an outcome shows. A
 * replaced route stays in the one backend shared by the rows, so the row that uses the backend's
 * own answer has to come first. Constants is read last, to see which addresses the answer left
 * behind.
 */
#include "backend/VersionGateway.h"

#include <gtest/gtest.h>

#include "WebRequestHelperTestSupport.h"
#include "devbackend/DevBackend.h"
#include "devbackend/TestBackend.h"
#include "engine/Engine.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"

namespace backend {
namespace {

using devbackend::ServerRequest;
using devbackend::ServerResponse;
using helpertest::HelperRig;
using helpertest::PumpUntil;

// The start's gateway step against the development backend's "/version/" route,
// whose answer each case replaces.
TEST(VersionGateway, KoOrUnusableAnswersLoadUpdateAndUsableOnesAreReady) {
    devbackend::TestBackend backend;
    const std::string base = backend.BaseUrl();
    const std::string pvp = "ws://127.0.0.1:" + std::to_string(backend.Port()) + "/pvp";
    // Login, props, aeon and friends share the base address; pvp differs because it needs a ws
    // scheme.
    const std::string complete = R"({"login":")" + base + R"(","props":")" + base + R"(","aeon":")" + base +
                                 R"(","pvp":")" + pvp + R"(","friends":")" + base + R"("})";
    const std::string noFriends = R"({"login":")" + base + R"(","props":")" + base + R"(","aeon":")" + base +
                                  R"(","pvp":")" + pvp + R"("})";
    const std::string noPvp = R"({"login":")" + base + R"(","props":")" + base + R"(","aeon":")" + base + R"("})";

    struct Row {
        const char* name;
        std::optional<std::string> answer;  // absent: the backend's own gateway route
        int status;
        bool allowLoopbackHttp;
        const char* scene;  // the scene reached; null: ready, no scene change
        std::string logged;  // empty: nothing checked
    };
    const Row rows[] = {
        {"the backend's own answer", std::nullopt, 200, true, nullptr, ""},
        {"no friends", noFriends, 200, true, nullptr, "m_FriendsURL has no backend url"},
        {"KO", std::string("KO"), 200, true, "Update", "The gateway asks for an update of this version"},
        {"no pvp", noPvp, 200, true, "Update", "Constants: the gateway answer has no \"pvp\" address"},
        {"insecure without the loopback setting", complete, 200, false, "Update",
         "Constants: the gateway's \"login\" address is not secure: " + base},
        {"request fails", std::string("down"), 503, true, "Error", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.answer) {
            // The route outlives this loop body, so the handler holds its own copy of the row.
            backend.Routes().Add("GET", "/version/{version}", [row](const ServerRequest&) {
                return row.status == 200 ? ServerResponse::Text(*row.answer) : ServerResponse::Error(row.status, "down");
            });
        }
        auto client = std::make_unique<platform::BeastHttpClient>();
        // Taken before the move: the rig becomes the owner, and PumpUntil still needs the client.
        platform::BeastHttpClient& http = *client;
        HelperRig rig(std::move(client));
        // Makes the count of one request below belong to this row alone.
        backend.ClearRequestLog();
        logging::ScopedLogCapture log;
        bool ready = false;

        VersionGateway::Ask(base, "1.4.2", row.allowLoopbackHttp, [&] { ready = true; });
        const std::string expectedScene = row.scene != nullptr ? row.scene : "";
        // Either outcome ends the wait, so an unexpected ready fails in the checks below. With no
        // scene expected, only ready can end it.
        ASSERT_TRUE(PumpUntil(rig, http, [&] { return ready || (!expectedScene.empty() && rig.ActiveScene() == expectedScene); }));

        ASSERT_EQ(backend.RequestLog().size(), 1u);
        EXPECT_EQ(backend.RequestLog()[0].path, "/version/1.4.2");
        EXPECT_EQ(ready, row.scene == nullptr);
        if (!row.logged.empty()) {
            EXPECT_TRUE(log.Contains(row.logged));
        }
        if (ready) {
            EXPECT_EQ(Constants::LoginURL(), base);
            EXPECT_EQ(Constants::PVPwsURL(), pvp);
            // The earlier row did store a friends address, so an absent one here also shows that
            // addresses do not carry over between rows.
            EXPECT_EQ(Constants::FriendsURL(), row.answer == noFriends ? std::nullopt : std::optional(base));
            // A few more frames give a late scene change the chance to show up.
            rig.Harness().RunFrames(3);
            EXPECT_EQ(rig.ActiveScene(), "Untitled");
        } else if (expectedScene == "Update") {
            EXPECT_FALSE(Constants::LoginURL().has_value()) << "a refused answer stores no address";
            engine::GameObject* button = rig.Harness()->Find("RetryButton");
            ASSERT_NE(button, nullptr);
            // The button keeps its "RetryButton" name here, so only the label tells an update from
            // a retry.
            EXPECT_EQ(button->GetComponentInChildren<engine::Label>()->Text(), "#generic_update");
        } else {
            // Besides reaching the "Error" scene, a failed request must leave exactly one rig
            // event.
            EXPECT_EQ(rig.events, (std::vector<std::string>{"reset"}));
        }
    }
}

}  // namespace
}  // namespace backend
