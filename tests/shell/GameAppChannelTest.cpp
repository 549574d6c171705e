/*
 * Checks that a GameApp polls the web socket client handed to it once per engine frame and
 * destroys it together with itself. The counting client shares its counter with the test, which
 * keeps only a weak reference while the app runs, so one number tells both how often Poll ran and
 * whether the client still exists.
 */
#include "shell/GameApp.h"

#include <gtest/gtest.h>

#include <memory>

#include "backend/WebSocketWrapper.h"
#include "engine/testing/TestHarness.h"
#include "modes/MatchmakingManager.h"
#include "platform/ScopedTempFolder.h"
#include "platform/WebSocketClient.h"
#include "platform/testing/FixedSystemInfo.h"
#include "platform/testing/ScriptedHttpClient.h"

namespace shell {
namespace {

// Counts the frames that poll it and tells when it is gone.
class CountingWebSocketClient final : public platform::WebSocketClient {
public:
    explicit CountingWebSocketClient(std::shared_ptr<int> polls) : m_polls(std::move(polls)) {}
    std::unique_ptr<platform::WebSocketConnection> CreateConnection() override { return nullptr; }
    void Poll() override { ++*m_polls; }

private:
    std::shared_ptr<int> m_polls;
};

TEST(GameAppChannel, TheRunsChannelIsPolledEveryFrameAndGoesWithTheApp) {
    platform::ScopedTempFolder folder;
    engine::TestHarness harness;
    platform::Settings settings;
    settings.gateway = "https://gateway.example";
    settings.applicationVersion = "1.0.0";
    settings.dataFolder = folder.Path().string();
    GamePlatform platform = GamePlatform::Desktop(harness.GetEngine(), settings);
    EXPECT_NE(platform.webSocket, nullptr) << "the desktop set has a transport of its own";
    platform.http = std::make_unique<platform::ScriptedHttpClient>();
    platform.systemInfo = std::make_shared<platform::FixedSystemInfo>();
    auto polls = std::make_shared<int>(0);
    platform.webSocket = std::make_unique<CountingWebSocketClient>(polls);
    std::weak_ptr<int> alive = polls;
    {
        GameApp app(harness.GetEngine(), settings, std::move(platform));
        // From here the client holds the only strong reference, so alive expires exactly when the
        // client is destroyed; keeping polls would hide a client that outlives the app.
        polls.reset();
        for (int frame = 0; frame < 5; ++frame) harness.Step();
        ASSERT_FALSE(alive.expired());
        EXPECT_EQ(*alive.lock(), 5);
    }
    EXPECT_TRUE(alive.expired()) << "the channel and its transport go before the engine";
    // Two more frames run without the app, so that a poll hook left behind in the engine would be
    // reached here.
    for (int frame = 0; frame < 2; ++frame) harness.Step();
}

}  // namespace
}  // namespace shell
