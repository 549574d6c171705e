/*
 * Runs the developer's simulated purchase from the client to a development backend and back over
 * real HTTP on loopback; it is built only with the developer tools. The fixture starts the
 * backend, seeds one account, points the client at it and wires commands, store, preferences and
 * purchaser together. A purchase is stored as pending at once, reported after 3 s and removed when
 * the answer arrives. Engine time is stepped by the harness, while the network answer is awaited
 * on a condition. The outcome is checked on both sides: in the purchase events and stored record,
 * and in the backend's grants and profile.
 */
#include <gtest/gtest.h>

#if KARVO_DEVTOOLS

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/WebRequestHelper.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "devbackend/DevBackend.h"
#include "economy/LoopbackSettle.h"
#include "economy/PurchaseEvents.h"
#include "economy/Purchaser.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "json/Json.h"
#include "platform/BeastHttpClient.h"
#include "platform/testing/FakeStore.h"
#include "platform/testing/MemoryPreferences.h"

namespace economy {
namespace {

constexpr const char* k_user = "developer";
constexpr const char* k_token = "token-developer";
// 80 gems in the fixture shop.
constexpr const char* k_gems = "karvo.gems.tier1";
constexpr int k_packGems = 80;
// The device clock, Unix seconds.
constexpr std::int64_t k_nowSeconds = 1709287200;

// Any component will do to run the routine on.
class Runner final : public engine::Component {};

// The developer's simulated purchase against the development backend on loopback: no
// store is involved, the backend grants the pack of the product once.
class FakePurchaseLoopback : public ::testing::Test {
protected:
    FakePurchaseLoopback() : m_backend(Options()) {
        EXPECT_EQ(m_backend.Start(), "");
        m_backend.SeedAccount(k_user, k_token, data::ProfileData{});
        const std::string base = m_backend.BaseUrl();
        // The login, props, aeon and friends addresses all lead to the one development backend.
        // Its base address is known only after Start, so the JSON is put together here.
        EXPECT_TRUE(backend::Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base +
                                                       R"(","aeon":")" + base + R"(","friends":")" + base +
                                                       R"(","pvp":"ws://127.0.0.1:1/pvp"})",
                                                   true));
        data::PlayerProgressController::Instance().Reset();
        // The device clock is expected in milliseconds, hence the factor of 1000.
        data::PlayerProgressController::Instance().SetDeviceClock([] { return k_nowSeconds * 1000; });
        engine::Engine& engine = m_harness.GetEngine();
        auto client = std::make_unique<platform::BeastHttpClient>();
        // The helper takes ownership of the client in the next step; this pointer is kept because
        // settling needs to reach the client.
        m_http = client.get();
        backend::WebRequestHelper& helper = backend::WebRequestHelper::Create(engine, std::move(client));
        m_commands = std::make_unique<backend::CommandManager>(engine,
                                                               [] { return std::optional<std::string>(k_token); });
        m_commands->ConnectTo(helper);
        m_store = std::make_unique<platform::FakeStore>(engine, nullptr);
        m_purchaser = std::make_unique<Purchaser>(*m_store, m_preferences, *m_commands, m_events);
        // The listeners are added before any purchase starts, so the counters and the loot list
        // hold everything the test causes.
        m_events.OnPurchaseStarted.Add([this] { ++m_started; });
        m_events.OnPurchaseSuccess.Add([this](const std::string& loot) { m_loots.push_back(loot); });
        m_events.OnPurchaseFailed.Add([this] { ++m_failures; });
        m_runner = &m_harness->CreateObject("Cheats").AddComponent<Runner>();
        m_harness.RunFrames(1);
    }
    ~FakePurchaseLoopback() override {
        // The purchaser goes first, while the store, commands and events it was built with still
        // exist. The backend addresses and the player's progress are global and would otherwise
        // carry over into the next test. A test may have reset the purchaser already; resetting it
        // again does nothing.
        m_purchaser.reset();
        backend::Constants::Clear();
        data::PlayerProgressController::Instance().Reset();
    }

    static devbackend::DevBackendOptions Options() {
        devbackend::DevBackendOptions options;
        options.fixturesFolder = KARVO_FIXTURES_DIR;
        return options;
    }

    // The answer comes over a real connection, so no fixed number of frames tells when it is
    // there; the wait ends on the given condition instead.
    bool SettleUntil(const std::function<bool()>& condition) {
        return SettleLoopback(m_harness, *m_http, *m_commands, condition);
    }

    // Read from the backend's own profile and not from the client's, so it shows what was really
    // granted. A user without a profile reads as a default one.
    int BackendGems() { return m_backend.Profiles().Get(k_user).value_or(data::ProfileData{}).Gems; }

    // One simulated purchase, run until its report has been answered.
    void FakeBuy() {
        // Answers from earlier purchases are counted first, so that a second call in the same test
        // waits for its own answer. Success and failure both count as an answer.
        const std::size_t answered = m_loots.size() + static_cast<std::size_t>(m_failures);
        m_runner->StartCoroutine(Purchaser::FakeProcessPurchase(k_gems));
        // No frame has run since the coroutine started: the record must be stored in its first
        // step, so that it survives if the game stops before the report.
        ASSERT_EQ(m_purchaser->PendingPurchases().size(), 1u) << "stored at once";
        // 2.9 s is just short of the 3 s delay and the later 0.2 s takes it to 3.1 s, so the
        // report is shown to be neither early nor missing.
        m_harness.RunFor(2.9);
        EXPECT_TRUE(m_commands->GetQueue().empty() && !m_commands->IsBusy()) << "reported only after 3 s";
        EXPECT_EQ(m_purchaser->PendingPurchases().size(), 1u);
        m_harness.RunFor(0.2);
        ASSERT_TRUE(SettleUntil([&] { return m_loots.size() + m_failures > answered; }));
    }

    // The members are destroyed in reverse order, so the engine and the backend outlive the
    // command manager, the store and the purchaser.
    engine::TestHarness m_harness;
    devbackend::DevBackend m_backend;
    platform::MemoryPreferences m_preferences;
    platform::BeastHttpClient* m_http = nullptr;
    std::unique_ptr<backend::CommandManager> m_commands;
    std::unique_ptr<platform::FakeStore> m_store;
    PurchaseEvents m_events;
    std::unique_ptr<Purchaser> m_purchaser;
    Runner* m_runner = nullptr;
    int m_started = 0;
    int m_failures = 0;
    std::vector<std::string> m_loots;
};

TEST_F(FakePurchaseLoopback, GrantsThePackOnceAndEndsWithNoRecord) {
    FakeBuy();
    EXPECT_EQ(m_started, 1);
    EXPECT_EQ(m_failures, 0);
    const std::vector<devbackend::PaymentHandler::Grant> grants = m_backend.Payments().Grants();
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].transactionId, Purchaser::k_fakeTransactionID);
    EXPECT_EQ(grants[0].productId, k_gems);
    EXPECT_EQ(BackendGems(), k_packGems);
    ASSERT_EQ(m_loots.size(), 1u);
    EXPECT_NE(m_loots[0].find("\"Gems\":80"), std::string::npos) << m_loots[0];
    EXPECT_TRUE(m_purchaser->PendingPurchases().empty());
    // The whole key is gone, not merely left with an empty list.
    EXPECT_FALSE(m_preferences.HasKey(Purchaser::k_pendingPurchasesKey));

    // The transaction id is always the same, so a second one is confirmed, not granted.
    FakeBuy();
    EXPECT_EQ(m_backend.Payments().Grants().size(), 1u);
    // The second report did reach the backend, which is why two notifications stand against one
    // grant; the gems stay at 80 instead of rising to 160, and the record is cleared all the same.
    EXPECT_EQ(m_backend.Payments().Notifications(), 2u);
    EXPECT_EQ(BackendGems(), k_packGems);
    EXPECT_TRUE(m_purchaser->PendingPurchases().empty());
}

TEST_F(FakePurchaseLoopback, TheRecordCarriesTheFakeReceiptAndNoMetadata) {
    m_runner->StartCoroutine(Purchaser::FakeProcessPurchase(k_gems));
    ASSERT_EQ(m_purchaser->PendingPurchases().size(), 1u);
    // The comparison is on the exact text, so the order of the members and the explicit nulls are
    // part of the stored format.
    EXPECT_EQ(json::Write(m_purchaser->PendingPurchases()[0]),
              R"({"InAppPurchaseData":null,"InAppDataSignature":null,"purchasedProduct":{"definition":)"
              R"({"m_Payouts":null,"id":"karvo.gems.tier1","storeSpecificId":"","type":0,"enabled":true},)"
              R"("metadata":null,"availableToPurchase":false,"transactionID":"FakeID","receipt":null,)"
              R"("receiptJson":{"Store":"FakeStore","TransactionID":"FakeID","Payload":"FakePayload"},)"
              R"("hasReceipt":false}})");
    // The purchaser goes before the report is due: the record stays stored for the next start.
    m_purchaser.reset();
    // 3.5 s is past the 3 s at which the report would be due, and the runner with its coroutine
    // still exists; with the purchaser gone nothing is sent.
    m_harness.RunFor(3.5);
    EXPECT_TRUE(m_preferences.HasKey(Purchaser::k_pendingPurchasesKey));
    EXPECT_EQ(m_backend.Payments().Notifications(), 0u);
}

}  // namespace
}  // namespace economy

#endif
