/*
 * Plays one paid continue through the real chain: the popup queues a command, the command manager
 * sends it over HTTP, and a development backend in the same process applies it to its own copy of
 * the profile. The test then compares what both sides hold. The server must be started before its
 * address is read, and the address, tables and profile must be in place before the popup opens. In
 * builds without KARVO_DEVTOOLS no test is left here.
 */
#include <gtest/gtest.h>

#if KARVO_DEVTOOLS

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/WebRequestHelper.h"
#include "battle/view/ContinuePopup.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "devbackend/DevBackend.h"
#include "economy/LoopbackSettle.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Canvas.h"
#include "platform/BeastHttpClient.h"
#include "shell/QueueRig.h"
#include "shell/SceneTable.h"

namespace battlepanels {
namespace {

constexpr const char* k_user = "developer";
// The account is seeded with the same token that the command manager sends, which ties the request
// to this user.
constexpr const char* k_token = "token-developer";
constexpr std::int64_t k_nowSeconds = 1709287200;

// The continue popup paying against the development backend on loopback, both sides
// starting from the fixture profile and tables.
TEST(ContinueLoopback, APaidContinueIsAppliedByTheBackendWithTheSameCheckSum) {
    engine::TestHarness harness;
    devbackend::DevBackendOptions options;
    options.fixturesFolder = KARVO_FIXTURES_DIR;
    devbackend::DevBackend server(options);
    // Start returns an error text, and an empty one means that the server is running.
    ASSERT_EQ(server.Start(), "");
    data::ProfileData profile = shell::testing::FixtureProfile();
    // The gems and the continues are set before the profile goes to the server and to the client,
    // so both work out the same price and the same result.
    profile.Gems = 100;
    profile.CurrentLevel->continues = 0;
    server.SeedAccount(k_user, k_token, profile);
    const std::string base = server.BaseUrl();
    ASSERT_TRUE(backend::Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base + R"(","aeon":")" +
                                                   base + R"(","friends":")" + base +
                                                   R"(","pvp":"ws://127.0.0.1:1/pvp"})",
                                               true));
    // These are the fixture tables without the tuning of PanelsRig, which is why the first
    // continue costs 15 here.
    ASSERT_TRUE(data::PropsData::Instance().LoadProps(shell::testing::ReadFixture("tables/props.json")));
    data::PlayerProgressController& progress = data::PlayerProgressController::Instance();
    progress.Reset();
    // The device clock counts in milliseconds. A fixed time keeps the run repeatable.
    progress.SetDeviceClock([] { return k_nowSeconds * 1000; });
    progress.SetProfileData(std::make_shared<data::ProfileData>(profile));

    engine::Engine& engine = harness.GetEngine();
    engine.MakeCurrent();
    auto client = std::make_unique<platform::BeastHttpClient>();
    // The reference is taken before the client moves into the helper, because settling the
    // loopback still needs to reach it.
    platform::BeastHttpClient& http = *client;
    backend::WebRequestHelper& helper = backend::WebRequestHelper::Create(engine, std::move(client));
    backend::CommandManager commands(engine, [] { return std::optional<std::string>(k_token); });
    commands.ConnectTo(helper);

    engine::GameObject& canvas = harness->CreateObject("Canvas");
    shell::SceneTable::AddCanvas(canvas);
    battle::ContinuePopup& popup = battle::ContinuePopup::Build(canvas, nullptr);
    harness.RunFrames(1);
    int continued = 0;
    popup.ShowPopup({}, [&continued] { ++continued; });
    EXPECT_EQ(popup.Price(), 15);
    popup.Continue();
    // Real requests need real time, so the test waits for the continue callback, which runs once
    // the command has completed.
    ASSERT_TRUE(economy::SettleLoopback(harness, http, commands, [&] { return continued == 1; }));

    // The backend notes each command whose outcome differs from the client's; none may be noted.
    EXPECT_TRUE(server.Commands().Mismatches().empty());
    const data::ProfileData stored = server.Profiles().Get(k_user).value_or(data::ProfileData{});
    // 100 - 15 = 85, on the server and, below, on the client.
    EXPECT_EQ(stored.Gems, 85);
    EXPECT_EQ(stored.CurrentLevel->continues, 1);
    EXPECT_EQ(progress.ProfileData()->Gems, 85);

    // These singletons outlive the test, so the profile, the tables and the backend address are
    // cleared for the tests that follow.
    progress.Reset();
    data::PropsData::Instance().Reset();
    backend::Constants::Clear();
}

}  // namespace
}  // namespace battlepanels

#endif
