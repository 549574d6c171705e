/*
 * Tests that a purchase is granted exactly once even when the app stops partway or the backend
 * fails. A PurchaseWorld holds what survives a stop (backend, data folder, store ledger), and an
 * AppRun is one life of the app on top of it, ended by destroying it. Offline runs hold their
 * requests so that a test decides what reaches the backend; online runs talk to it over loopback.
 * Most tests cut or spoil a first run, inspect what it left behind, then restart online until
 * nothing is pending and compare grants, gems and stored records. The order of run, destruction
 * and restart is therefore what is being tested.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/WebRequestInfo.h"
#include "backend/WebRequestHelper.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "devbackend/DevBackend.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "economy/PurchaseData.h"
#include "economy/LoopbackSettle.h"
#include "economy/PurchaseEvents.h"
#include "economy/Purchaser.h"
#include "engine/testing/TestHarness.h"
#include "json/Json.h"
#include "platform/BeastHttpClient.h"
#include "platform/FilePreferences.h"
#include "platform/testing/FakeStore.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "platform/ScopedTempFolder.h"

namespace economy {
namespace {

constexpr const char* k_user = "buyer";
constexpr const char* k_token = "token-buyer";
// 80 gems in the fixture shop.
constexpr const char* k_gems = "karvo.gems.tier1";
// Sold by the store, but no pack of the shop is priced with it: the backend rejects it.
constexpr const char* k_retired = "karvo.retired.pack";
// Compared with the backend's total after each test that grants the pack: the account starts from
// an empty profile, so a double grant would read 160.
constexpr int k_packGems = 80;
// The device clock of every run, Unix seconds.
constexpr std::int64_t k_nowSeconds = 1709287200;

// One run of the app, from start to wherever the test cuts it by destroying it: an
// engine, the HTTP helper on `client`, the command queue, the preference store opened
// from the data folder, the store over the ledger that outlives runs, the purchaser.
class AppRun {
public:
    AppRun(const std::filesystem::path& dataFolder, std::shared_ptr<platform::FakeStore::Ledger> ledger,
           std::unique_ptr<platform::HttpClient> client)
        : m_preferences(dataFolder) {
        // The casts must come before the client is moved into the helper. Just one of the two
        // pointers is set, depending on the transport, and it stays usable because the helper
        // keeps the client alive.
        m_http = dynamic_cast<platform::BeastHttpClient*>(client.get());
        m_scripted = dynamic_cast<platform::ScriptedHttpClient*>(client.get());
        engine::Engine& engine = m_harness.GetEngine();
        backend::WebRequestHelper& helper = backend::WebRequestHelper::Create(engine, std::move(client));
        m_commands = std::make_unique<backend::CommandManager>(
            engine, [] { return std::optional<std::string>(k_token); });
        // Purchases travel as queued commands, so the queue is joined to the helper before the
        // purchaser that uses it is built.
        m_commands->ConnectTo(helper);
        // The store is new in each run but works on the shared ledger, so transactions left open
        // by an earlier run are known to this one.
        m_store = std::make_unique<platform::FakeStore>(engine, std::move(ledger));
        m_store->AddProduct({k_gems, "gp." + std::string(k_gems), true, true, "0,99 EUR"});
        m_store->AddProduct({k_retired, "gp." + std::string(k_retired), true, true, "1,99 EUR"});
        m_purchaser = std::make_unique<Purchaser>(*m_store, m_preferences, *m_commands, m_events);
        m_events.OnPurchaseSuccess.Add([this](const std::string&) { ++successes; });
        m_events.OnPurchaseFailed.Add([this] { ++failures; });
        m_harness.RunFrames(1);  // the helper wakes
    }

    // The start-up's store step, and the frame in which the store answers.
    void StartStore() {
        m_purchaser->InitializePurchasing({k_gems, k_retired});
        m_harness.RunFrames(1);
    }
    // A purchase through the store's dialog, delivered on the next frames.
    void Buy(const std::string& productId, int frames = 2) {
        // Two frames suffice for a single delivery; a test that scripts a second delivery passes
        // more.
        m_purchaser->BuyProductID(productId);
        m_harness.RunFrames(frames);
    }

    // For online runs only: it dereferences m_http, which is null when the run was given the
    // scripted client.
    bool SettleUntil(const std::function<bool()>& condition) {
        return SettleLoopback(m_harness, *m_http, *m_commands, condition);
    }

    platform::FakeStore& Store() { return *m_store; }
    Purchaser& GetPurchaser() { return *m_purchaser; }
    // The queue POSTs the scripted transport holds (never answered).
    std::vector<platform::HttpRequest> HeldPosts() const {
        // For offline runs only, as m_scripted is null otherwise. The requests are copied, so the
        // list remains valid after the run is destroyed.
        std::vector<platform::HttpRequest> posts;
        for (const auto& sent : m_scripted->Requests()) posts.push_back(sent.request);
        return posts;
    }

    int successes = 0;
    int failures = 0;

private:
    // Members are destroyed in reverse order, and the store and the queue were built on this
    // harness's engine, so it has to stay declared first to go last.
    engine::TestHarness m_harness;
    platform::FilePreferences m_preferences;
    platform::BeastHttpClient* m_http = nullptr;
    platform::ScriptedHttpClient* m_scripted = nullptr;
    std::unique_ptr<backend::CommandManager> m_commands;
    std::unique_ptr<platform::FakeStore> m_store;
    PurchaseEvents m_events;
    // Last: gone first, so nothing reaches a purchaser that is no more.
    std::unique_ptr<Purchaser> m_purchaser;
};

// What outlives the app: the development backend on loopback with the player's account,
// the data folder the runs share, and the store's ledger (the phone's store).
class PurchaseWorld {
public:
    PurchaseWorld() : m_backend(Options()) {
        // The token matches the one each AppRun hands to its queue; that is how the backend finds
        // this player's account.
        m_backend.SeedAccount(k_user, k_token, data::ProfileData{});
        const std::string base = m_backend.BaseUrl();
        // The backend addresses are process-wide and the port differs for each world, so they are
        // set before any run is made and cleared in the destructor.
        EXPECT_TRUE(backend::Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base +
                                                       R"(","aeon":")" + base + R"(","friends":")" + base +
                                                       R"(","pvp":"ws://127.0.0.1:1/pvp"})",
                                                   true));
        data::PlayerProgressController& progress = data::PlayerProgressController::Instance();
        progress.Reset();
        // The clock counts milliseconds, hence the factor of 1000 on the seconds. A fixed clock
        // gives each run the same time.
        progress.SetDeviceClock([] { return k_nowSeconds * 1000; });
    }
    ~PurchaseWorld() {
        backend::Constants::Clear();
        data::PlayerProgressController::Instance().Reset();
    }
    // A world owns process-wide settings that its destructor clears, so a copy would clear them
    // under the original.
    PurchaseWorld(const PurchaseWorld&) = delete;
    PurchaseWorld& operator=(const PurchaseWorld&) = delete;

    // In memory only, on an ephemeral port.
    static devbackend::DevBackendOptions Options() {
        devbackend::DevBackendOptions options;
        options.fixturesFolder = KARVO_FIXTURES_DIR;
        return options;
    }

    // A run whose requests never leave the phone: the test decides what reaches the backend.
    std::unique_ptr<AppRun> OfflineRun() {
        // Each run gets the same folder and ledger, which is what makes a second run a restart and
        // not a new installation. The previous run should be destroyed first.
        return std::make_unique<AppRun>(m_data.Path(), ledger, std::make_unique<platform::ScriptedHttpClient>());
    }
    std::unique_ptr<AppRun> OnlineRun() {
        return std::make_unique<AppRun>(m_data.Path(), ledger, std::make_unique<platform::BeastHttpClient>());
    }
    // A restart that reports what is pending and waits until the purchaser holds nothing.
    void RestartUntilNothingPending() {
        std::unique_ptr<AppRun> run = OnlineRun();
        run->StartStore();
        // StartStore alone has to get the old records reported; no purchase is made here. The run
        // is destroyed on return, so what follows is read from disk and backend.
        EXPECT_TRUE(run->SettleUntil([&] { return run->GetPurchaser().PendingPurchases().empty(); }));
    }

    // The pending list as a preference store reopened from the files reads it.
    std::vector<std::string> StoredTransactions() const {
        // Opens the files afresh instead of asking a run, so only what was really written counts.
        platform::FilePreferences reopened(m_data.Path());
        std::vector<std::string> ids;
        // No key means no pending purchases. It is handled apart because parsing a missing value
        // as a list would fail the test.
        if (!reopened.HasKey(Purchaser::k_pendingPurchasesKey)) return ids;
        std::vector<PurchaseData> list;
        EXPECT_TRUE(json::Read(reopened.GetString(Purchaser::k_pendingPurchasesKey), list));
        for (const PurchaseData& data : list) ids.push_back(data.purchasedProduct.transactionID);
        return ids;
    }
    bool PendingKeyStored() const {
        return platform::FilePreferences(m_data.Path()).HasKey(Purchaser::k_pendingPurchasesKey);
    }
    // A missing profile reads as zero gems, the same as a profile that was granted nothing.
    int BackendGems() { return m_backend.Profiles().Get(k_user).value_or(data::ProfileData{}).Gems; }
    devbackend::DevBackend& Backend() { return m_backend; }
    devbackend::PaymentHandler& Payments() { return m_backend.Payments(); }

    // Shared with each run's store, and public so that tests can add or inspect unfinished
    // transactions between runs.
    std::shared_ptr<platform::FakeStore::Ledger> ledger = std::make_shared<platform::FakeStore::Ledger>();

private:
    platform::ScopedTempFolder m_data;
    devbackend::TestBackend m_backend;
};

TEST(PurchaseRestartLoopback, EveryCutGrantsThePackOnceAndEndsWithTheRecordRemoved) {
    enum class Cut { BeforeProcessing, AfterRecordWritten, AfterStoreToldComplete, AfterBackendGranted };
    struct Row {
        const char* name;
        Cut cut;
        // What the cut leaves behind: records on disk, transactions the store keeps open.
        std::size_t recordsLeft;
        std::size_t unfinishedLeft;
        std::size_t grantsAtCut;
    };
    const Row rows[] = {
        {"before the purchase is processed", Cut::BeforeProcessing, 0, 1, 0},
        {"after the record is written", Cut::AfterRecordWritten, 1, 1, 0},
        {"after the store was told complete", Cut::AfterStoreToldComplete, 1, 0, 0},
        {"after the backend granted, before its reply", Cut::AfterBackendGranted, 1, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh world for each row, so grants and records of one cut cannot count towards the
        // next.
        PurchaseWorld world;
        {
            std::unique_ptr<AppRun> run = world.OfflineRun();
            run->StartStore();
            // No purchase is made through the app in this case: the open transaction is put into
            // the ledger by hand, so the next start has to learn of it from the store alone.
            if (row.cut == Cut::BeforeProcessing) {
                // The store charged the player; the app died before it was handed the purchase.
                platform::StorePurchase paid;
                paid.product = *run->Store().FindProduct(k_gems);
                paid.transactionId = "GPA.paid-1";
                paid.receipt = platform::FakeStore::ReceiptFor(paid.transactionId);
                world.ledger->unfinished.push_back(paid);
            } else {
                // The store loses the answer that would finish the transaction, so the purchase is
                // both on disk and still open in the ledger. The restart meets it twice and must
                // still grant once.
                if (row.cut == Cut::AfterRecordWritten) run->Store().LoseNextAnswer();
                run->Buy(k_gems);
                // An ASSERT, because the granted case reads the first held request; it also shows
                // that the purchase was reported before the cut.
                ASSERT_EQ(run->HeldPosts().size(), 1u);
                if (row.cut == Cut::AfterBackendGranted) {
                    // A separate client delivers the held request, so the backend grants while the
                    // run never sees the reply and keeps its record.
                    platform::BeastHttpClient courier;
                    ASSERT_EQ(devbackend::Exchange(courier, run->HeldPosts()[0]).status, 200);
                }
            }
        }  // the app stops here
        // Checked after the run is gone and before the restart, to prove that the cut really fell
        // where the row says.
        EXPECT_EQ(world.StoredTransactions().size(), row.recordsLeft);
        EXPECT_EQ(world.ledger->unfinished.size(), row.unfinishedLeft);
        EXPECT_EQ(world.Payments().Grants().size(), row.grantsAtCut);

        world.RestartUntilNothingPending();
        const std::vector<devbackend::PaymentHandler::Grant> grants = world.Payments().Grants();
        // In the granted case the restart reports the same transaction again, and one grant in the
        // list shows that the repeat added nothing.
        ASSERT_EQ(grants.size(), 1u);
        EXPECT_EQ(grants[0].userId, k_user);
        EXPECT_EQ(grants[0].productId, k_gems);
        EXPECT_EQ(world.BackendGems(), k_packGems) << "granted exactly once";
        EXPECT_FALSE(world.PendingKeyStored()) << "the key goes with the last record";
        // The store has to be told as well: a transaction left open there would be delivered again
        // at the next start.
        EXPECT_TRUE(world.ledger->unfinished.empty());
    }
}

TEST(PurchaseRestartLoopback, A500KeepsTheRecordUntilALaterStartIsConfirmed) {
    PurchaseWorld world;
    // Replaces the backend's own payment handler with one that refuses, so the report arrives and
    // gets a 500 instead of failing to connect.
    world.Backend().Commands().RegisterHandler("notify-payment", [](devbackend::CommandEndpoint::Context&)
                                                               -> devbackend::CommandEndpoint::Outcome {
        throw devbackend::CommandEndpoint::CommandRefused(500, "payments are down");
    });
    {
        std::unique_ptr<AppRun> run = world.OnlineRun();
        run->StartStore();
        run->Buy(k_gems);
        // Waits for the failure event and not for an empty pending list, since the record is
        // expected to stay.
        ASSERT_TRUE(run->SettleUntil([&] { return run->failures > 0; }));
        EXPECT_EQ(run->successes, 0);
    }
    ASSERT_EQ(world.StoredTransactions().size(), 1u);
    EXPECT_EQ(world.BackendGems(), 0);

    // Puts the real handler back. The data folder still holds the record, so the restart needs no
    // new purchase to get the gems.
    world.Payments().Register(world.Backend().Commands());
    world.RestartUntilNothingPending();
    EXPECT_EQ(world.Payments().Grants().size(), 1u);
    EXPECT_EQ(world.BackendGems(), k_packGems);
    EXPECT_FALSE(world.PendingKeyStored());
}

TEST(PurchaseRestartLoopback, ADuplicateDeliveryAddsNothing) {
    PurchaseWorld world;
    std::unique_ptr<AppRun> run = world.OnlineRun();
    run->StartStore();
    platform::FakeStore::PurchaseScript twice;
    twice.deliverTwice = true;
    run->Store().SetPurchaseScript(twice);
    // Three frames instead of the usual two, which leaves room for the second delivery; the next
    // check confirms that both arrived.
    run->Buy(k_gems, 3);
    EXPECT_EQ(run->Store().Deliveries(), 2);
    ASSERT_TRUE(run->SettleUntil([&] { return run->GetPurchaser().PendingPurchases().empty(); }));
    EXPECT_EQ(world.Payments().Grants().size(), 1u);
    // Grants alone would not show this, because the backend also ignores repeats. Counting
    // notifications proves that the app itself merged the two deliveries.
    EXPECT_EQ(world.Payments().Notifications(), 1u) << "one report for one transaction";
    EXPECT_EQ(world.BackendGems(), k_packGems);
    EXPECT_FALSE(world.PendingKeyStored());
    EXPECT_TRUE(world.ledger->unfinished.empty());
}

TEST(PurchaseRestartLoopback, ARejectedOldestRecordDoesNotBlockANewerOne) {
    PurchaseWorld world;
    {
        std::unique_ptr<AppRun> run = world.OfflineRun();
        run->StartStore();
        // The pack that will be rejected is bought first, so its record is the oldest and stands
        // ahead of the good one. Being offline, neither is answered in this run.
        run->Buy(k_retired);
        run->Buy(k_gems);
    }
    const std::vector<std::string> stored = world.StoredTransactions();
    ASSERT_EQ(stored.size(), 2u);

    world.RestartUntilNothingPending();
    const std::vector<devbackend::PaymentHandler::Grant> grants = world.Payments().Grants();
    ASSERT_EQ(grants.size(), 1u);
    // The stored list keeps the order of purchase, so index 1 is the gems pack.
    EXPECT_EQ(grants[0].transactionId, stored[1]);
    EXPECT_EQ(world.BackendGems(), k_packGems);
    // Both records were reported, yet one was granted. A rejected record is dropped like a granted
    // one, or it would be sent again at each start.
    EXPECT_EQ(world.Payments().Notifications(), 2u);
    EXPECT_FALSE(world.PendingKeyStored()) << "the rejection is final: the backend answered it";
}

TEST(PurchaseRestartLoopback, AGrantInABatchTheBackendRefusedIsMadeAtTheNextReport) {
    PurchaseWorld world;
    // The request is built by hand, without an app run, because the batch needs a second command
    // that a purchase would not send.
    PurchaseData record;
    record.purchasedProduct.definition.id = k_gems;
    record.purchasedProduct.transactionID = "GPA.batch-1";
    backend::WebRequestInfo payment;
    payment.ts = "1709287200";
    payment.Endpoint = std::string(backend::CommandManager::k_purchaseEndpoint);
    payment.Command = std::string(Purchaser::k_notifyPaymentCommand);
    payment.Arguments = json::Write(record);
    // Copied after the payment is filled in, so it shares the timestamp; endpoint, command and
    // arguments are then replaced.
    backend::WebRequestInfo unknown = payment;
    unknown.Endpoint = std::string(backend::CommandManager::k_commandEndpoint);
    unknown.Hash = "";
    unknown.Command = "NoSuchCommand";
    unknown.Arguments = "null";

    platform::BeastHttpClient courier;
    // Sends the commands as one queue in a single form post with the player's token, the way the
    // command queue addresses the backend.
    const auto post = [&](std::vector<backend::WebRequestInfo> commands) {
        return devbackend::Exchange(
            courier, platform::HttpRequest::PostForm(
                         world.Backend().BaseUrl() + std::string(backend::CommandManager::k_route),
                         {{std::string(backend::CommandManager::k_queueField),
                           backend::CommandManager::WriteQueue(commands)}},
                         {{std::string(backend::CommandManager::k_tokenHeader), k_token}}));
    };
    // The command after the payment refuses the batch: no profile is stored, so no grant happened.
    EXPECT_NE(post({payment, unknown}).status, 200);
    EXPECT_TRUE(world.Payments().Grants().empty());
    EXPECT_EQ(world.BackendGems(), 0);

    // The refused batch must not have marked the transaction as granted, so the first post grants
    // it. The second carries the same transaction and is answered 200 too, but the total stays at
    // one grant and 80 gems.
    EXPECT_EQ(post({payment}).status, 200);
    EXPECT_EQ(post({payment}).status, 200);
    EXPECT_EQ(world.Payments().Grants().size(), 1u);
    EXPECT_EQ(world.BackendGems(), k_packGems);
}

}  // namespace
}  // namespace economy
