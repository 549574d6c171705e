/*
 * Takes purchases through simulated crashes and restarts and checks that a paid pack is neither
 * lost nor granted twice. What dies with the app lives in AppRun, while the data folder, the
 * store's ledger and the payment backend sit in the fixture and carry over to the next run. A
 * purchase goes from the store to the purchaser, which writes a record to preferences, reports it
 * through the scripted sender and removes the record when the answer confirms it. Store work
 * arrives on later frames, so tests run frames between an action and its check. The plain tests
 * near the end stay within one run and use in-memory preferences.
 */
#include "economy/Purchaser.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "economy/PurchaseEvents.h"
#include "economy/PurchaseFakes.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"
#include "platform/FilePreferences.h"
#include "platform/ScopedTempFolder.h"
#include "platform/testing/FakeStore.h"
#include "platform/testing/MemoryPreferences.h"

namespace economy {
namespace {

using platform::FakeStore;

const std::vector<std::string> k_pricePoints{"gems_small", "gems_big"};

// The store's own id is derived from the game's id, so "gems_big" becomes "store.gems_big". The
// two always differ, and a mix-up of them would show in the record that the first test compares as
// text.
platform::StoreProduct Product(const std::string& id, std::string price = "1,99 EUR") {
    return {id, "store." + id, true, true, std::move(price)};
}

// One run of the app: preferences reopened from the data folder, a store over the
// store's lasting ledger, and a purchaser. The backend outlives runs.
struct AppRun {
    // The ledger is taken by value and moved into the store, so the fixture keeps its own share
    // and the ledger outlives this run.
    AppRun(engine::TestHarness& harness, const std::filesystem::path& folder,
           std::shared_ptr<FakeStore::Ledger> ledger)
        : preferences(folder), store(harness.GetEngine(), std::move(ledger)) {
        for (const std::string& id : k_pricePoints) store.AddProduct(Product(id));
        // The handlers capture this, so a run must not move in memory once built. That is why runs
        // are held by unique_ptr and passed around as pointers.
        events.OnPurchaseStarted.Add([this] { ++started; });
        events.OnPurchaseSuccess.Add([this](const std::string& meta) { successes.push_back(meta); });
        events.OnPurchaseFailed.Add([this] { ++failures; });
    }

    // The order of these members matters: the purchaser holds on to the four objects above it, so
    // they have to be built before it and destroyed after it.
    platform::FilePreferences preferences;
    FakeStore store;
    ScriptedPurchaseSender sender;
    PurchaseEvents events;
    Purchaser purchaser{store, preferences, sender, events};
    int started = 0;
    int failures = 0;
    std::vector<std::string> successes;
};

class PurchaseRestart : public ::testing::Test {
protected:
    // Opens a run over the same folder and ledger as the one before. The frames let the store
    // answer the initialization, because the purchaser refuses to buy until then.
    std::unique_ptr<AppRun> Start() {
        auto run = std::make_unique<AppRun>(harness, folder.Path(), ledger);
        run->purchaser.InitializePurchasing(k_pricePoints);
        harness.RunFrames(2);
        return run;
    }
    // Takes the pointer by reference so that the old run is destroyed before a new one opens the
    // same folder. The caller's pointer is null from then on, so the result has to be assigned
    // back, as in run = Restart(run).
    std::unique_ptr<AppRun> Restart(std::unique_ptr<AppRun>& run) {
        run.reset();
        harness.RunFrames(1);  // whatever the dead run had posted is dropped
        return Start();
    }
    // Carries a purchase as far as the outgoing report and leaves that unanswered. With a
    // successful store the record is therefore still pending when this returns, and the test
    // decides what the backend says.
    void Buy(AppRun& run) {
        run.purchaser.BuyProductID("gems_big");
        harness.RunFrames(2);
    }

    engine::TestHarness harness;
    platform::ScopedTempFolder folder;
    // Stands for what the store remembers between runs. Purchases not yet answered complete stay
    // in its unfinished list and are delivered again after a restart.
    std::shared_ptr<FakeStore::Ledger> ledger = std::make_shared<FakeStore::Ledger>();
    FakePaymentBackend backend;
};

TEST_F(PurchaseRestart, ProcessedPurchaseIsStoredAsItsRecordBeforeTheReport) {
    auto run = Start();
    Buy(*run);
    ASSERT_EQ(run->sender.sent.size(), 1u);
    const std::string stored = run->preferences.GetString(Purchaser::k_pendingPurchasesKey);
    // The adjacent literals join into one line without spaces. The comparison is exact, so a
    // change in key order, in a null or in a number format such as 0.0 fails here.
    const std::string expected =
        R"([{"InAppPurchaseData":null,"InAppDataSignature":null,"purchasedProduct":{"definition":)"
        R"({"m_Payouts":null,"id":"gems_big","storeSpecificId":"store.gems_big","type":0,"enabled":true},)"
        R"("metadata":{"localizedPriceString":null,"localizedTitle":null,"localizedDescription":null,)"
        R"("isoCurrencyCode":null,"localizedPrice":0.0},"availableToPurchase":true,"transactionID":"T1",)"
        R"("receipt":null,"receiptJson":{"Store":"FakeStore","TransactionID":"T1","Payload":"payload-T1"},)"
        R"("hasReceipt":false}}])";
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(run->sender.sent[0].command, "notify-payment");
    // The stored value is an array of records, while a command carries one bare record. With a
    // single purchase, adding the brackets must give the same text.
    EXPECT_EQ("[" + run->sender.sent[0].argumentsJson + "]", expected);
    EXPECT_EQ(run->sender.sent[0].eventText, "");
    EXPECT_TRUE(ledger->unfinished.empty()) << "answered complete once stored";
    EXPECT_EQ(run->started, 1);
}

// The app dies at each point of a purchase's road; the next start finishes it. The pack
// is granted exactly once and the record ends removed.
enum class Cut { BeforeProcessed, AfterRecordWritten, AfterStoreToldComplete, AfterGrantBeforeReply };

// Each parameter value runs as its own test with a new fixture, so the folder, ledger and backend
// start empty and the grant count belongs to one cut alone.
class PurchaseCut : public PurchaseRestart, public ::testing::WithParamInterface<Cut> {};

TEST_P(PurchaseCut, GrantsOnceAndEndsWithNoRecord) {
    auto run = Start();
    switch (GetParam()) {
        case Cut::BeforeProcessed:
            run->purchaser.BuyProductID("gems_big");
            // Puts the paid purchase straight into the ledger, as though the store had taken the
            // money just before the app died. No frame has run, so this run has neither a record
            // nor a report of it.
            ledger->unfinished.push_back({Product("gems_big"), "T9", FakeStore::ReceiptFor("T9")});
            run.reset();  // the delivery never reaches the game
            break;
        case Cut::AfterRecordWritten:
            // The store never hears that the purchase was completed. The record is on disk and the
            // ledger still lists the purchase, so the next start meets the same transaction from
            // two sides.
            run->store.LoseNextAnswer();
            Buy(*run);
            ASSERT_EQ(ledger->unfinished.size(), 1u);
            break;
        case Cut::AfterStoreToldComplete:
            // Here the ledger is already empty, so the stored record is the one thing that can
            // carry the purchase into the next run.
            Buy(*run);
            ASSERT_TRUE(ledger->unfinished.empty());
            break;
        case Cut::AfterGrantBeforeReply:
            // The backend grants the pack but the sender gets no answer, so the record stays and
            // the same transaction is reported again. The total stays at 1 only if the backend
            // recognises the repeat.
            Buy(*run);
            (void)backend.Apply(run->sender.sent.at(0).argumentsJson);
            break;
    }
    run = Restart(run);
    // Reported at start-up, and (for an unfinished one) delivered again: answer them all.
    run->sender.AnswerAllThrough(backend);
    harness.RunFrames(2);
    // A second pass, in case a redelivery during these frames led to a report after the first one.
    run->sender.AnswerAllThrough(backend);

    EXPECT_EQ(backend.TotalGrants(), 1);
    EXPECT_TRUE(run->purchaser.PendingPurchases().empty());
    // The key itself has to be gone, not left holding an empty list.
    EXPECT_FALSE(run->preferences.HasKey(Purchaser::k_pendingPurchasesKey));
    EXPECT_TRUE(ledger->unfinished.empty());
    // A further start reads the folder and the ledger afresh, so this also covers what was left on
    // disk and not just the lists in memory.
    run = Restart(run);
    EXPECT_TRUE(run->sender.sent.empty()) << "nothing left to report";
}

// A new Cut value needs an entry in this list, in the name switch below and in the switch of the
// test body. Left out of the list, it would simply not run.
INSTANTIATE_TEST_SUITE_P(AtEachPoint, PurchaseCut,
                         ::testing::Values(Cut::BeforeProcessed, Cut::AfterRecordWritten, Cut::AfterStoreToldComplete,
                                           Cut::AfterGrantBeforeReply),
                         [](const ::testing::TestParamInfo<Cut>& info) -> std::string {
                             switch (info.param) {
                                 case Cut::BeforeProcessed: return "BeforeProcessed";
                                 case Cut::AfterRecordWritten: return "AfterRecordWritten";
                                 case Cut::AfterStoreToldComplete: return "AfterStoreToldComplete";
                                 case Cut::AfterGrantBeforeReply: return "AfterGrantBeforeReply";
                             }
                             // Reached only by a value outside the enum, and keeps the function
                             // from ending without a return.
                             return "Unknown";
                         });

TEST_F(PurchaseRestart, ReplyStatusDecidesWhetherTheRecordStays) {
    struct Row {
        bool error;
        int status;
        bool kept;
        int successes;
        int failures;
    };
    // The record goes only on a plain 200. A 201 counts as a success for the player but keeps the
    // record, and both error rows keep it and raise one failure.
    const Row rows[] = {
        {false, 200, false, 1, 0},
        {false, 201, true, 1, 0},   // loot delivered, reported again next start
        {true, 500, true, 0, 1},
        {true, 0, true, 0, 1},      // transport failure
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        // A kept record or an open purchase from the row before would add to this row's counts.
        // Both are cleared before Start, since the new run opens the preferences file.
        ledger = std::make_shared<FakeStore::Ledger>();
        std::filesystem::remove(folder / "preferences.json");
        auto run = Start();
        Buy(*run);
        // Error rows never reach the backend, so nothing is granted for them and the body is just
        // a filler text.
        run->sender.Answer(0, row.error, row.error ? "boom" : backend.Apply(run->sender.sent[0].argumentsJson),
                           row.status);
        EXPECT_EQ(run->purchaser.PendingPurchases().size(), row.kept ? 1u : 0u);
        EXPECT_EQ(run->successes.size(), static_cast<std::size_t>(row.successes));
        EXPECT_EQ(run->failures, row.failures);
        if (row.successes == 1) {
            // The text passed to the success event tells what was granted, here 100 Gems.
            EXPECT_EQ(run->successes[0], R"({"Currencies":{"Gems":100}})");
        }
        // Checks the same decision on disk: a kept record is reported again by the new run, a
        // removed one is not.
        run = Restart(run);
        EXPECT_EQ(run->sender.sent.size(), row.kept ? 1u : 0u);
    }
}

TEST_F(PurchaseRestart, RejectedOldestRecordDoesNotBlockANewerOne) {
    auto run = Start();
    Buy(*run);
    // Neither purchase is answered, so records for two transactions wait side by side, T1 being
    // the older.
    Buy(*run);
    ASSERT_EQ(run->purchaser.PendingPurchases().size(), 2u);
    run = Restart(run);
    ASSERT_EQ(run->sender.sent.size(), 2u) << "every pending record is its own command";
    // Two reports go out at start-up, yet the start event is raised once for the whole batch.
    EXPECT_EQ(run->started, 1);
    EXPECT_EQ(run->sender.TransactionOf(0), "T1");
    // The answers come in order, a rejection for T1 and a confirmation for the newer one. Each
    // must touch its own record, so T1 alone remains.
    run->sender.Answer(0, true, "rejected", 500);
    run->sender.Answer(1, false, backend.Apply(run->sender.sent[1].argumentsJson), 200);
    ASSERT_EQ(run->purchaser.PendingPurchases().size(), 1u);
    EXPECT_EQ(run->purchaser.PendingPurchases()[0].purchasedProduct.transactionID, "T1");
}

TEST_F(PurchaseRestart, PendingRecordsAreReportedAlsoWhenTheStoreFailsToStart) {
    auto run = Start();
    Buy(*run);
    run.reset();
    harness.RunFrames(1);
    // Built by hand and not through Start, because the failure has to be set before
    // InitializePurchasing is called.
    run = std::make_unique<AppRun>(harness, folder.Path(), ledger);
    run->store.SetInitializationFailure(platform::InitializationFailureReason::PurchasingUnavailable);
    run->purchaser.InitializePurchasing(k_pricePoints);
    harness.RunFrames(2);
    EXPECT_FALSE(run->purchaser.IsInitialized());
    ASSERT_EQ(run->sender.sent.size(), 1u);
    // Reports go through the sender and not through the store, so a confirmation can still clear
    // the record while the purchaser is not initialized.
    run->sender.AnswerAllThrough(backend);
    EXPECT_FALSE(run->preferences.HasKey(Purchaser::k_pendingPurchasesKey));
}

TEST_F(PurchaseRestart, SecondDeliveryOfOneTransactionAddsNothing) {
    // The store repeats a delivery while the report waits for its reply, or after the
    // backend has already confirmed it and the record is gone.
    for (const bool confirmedFirst : {false, true}) {
        SCOPED_TRACE(confirmedFirst ? "repeat after the confirmation" : "repeat while the report waits");
        auto run = Start();
        // The last field of the script makes the store deliver the same purchase a second time.
        run->store.SetPurchaseScript({FakeStore::PurchaseScript::Kind::Success, {}, true});
        run->purchaser.BuyProductID("gems_big");
        // One frame and no more: the first delivery has arrived and the second has not, which
        // leaves a gap to confirm the purchase in between.
        harness.RunFrames(1);
        ASSERT_EQ(run->store.Deliveries(), 1);
        ASSERT_EQ(run->sender.sent.size(), 1u);
        if (confirmedFirst) {
            run->sender.Answer(0, false, backend.Apply(run->sender.sent[0].argumentsJson), 200);
            ASSERT_TRUE(run->purchaser.PendingPurchases().empty());
        }
        harness.RunFrames(2);
        EXPECT_EQ(run->store.Deliveries(), 2);
        // In the confirmed case no record is left to compare the repeat with, so the purchaser has
        // to know the transaction by other means than its pending list.
        EXPECT_EQ(run->purchaser.PendingPurchases().size(), confirmedFirst ? 0u : 1u);
        EXPECT_EQ(run->preferences.HasKey(Purchaser::k_pendingPurchasesKey), !confirmedFirst);
        EXPECT_EQ(run->sender.sent.size(), 1u) << "one report for one transaction";
        EXPECT_TRUE(ledger->unfinished.empty()) << "the repeat is still answered complete";
        // Both passes share one folder and one ledger, so the unconfirmed pass has to clear its
        // record here before the loop goes on.
        run->sender.AnswerAllThrough(backend);
        ASSERT_TRUE(run->purchaser.PendingPurchases().empty()) << "the next row starts with no record";
    }
}

TEST_F(PurchaseRestart, OneConfirmationRemovesEveryRecordOfItsTransaction) {
    auto run = Start();
    Buy(*run);
    // A copy of the record, so that it does not depend on the list that the next call changes.
    PurchaseData copy = run->purchaser.PendingPurchases()[0];
    // Now two records carry one transaction although a single report was sent. Its one answer has
    // to clear both, or the leftover would be reported again at the next start.
    ASSERT_TRUE(run->purchaser.AddPendingPurchase(copy));
    run->sender.Answer(0, false, backend.Apply(run->sender.sent[0].argumentsJson), 200);
    EXPECT_TRUE(run->purchaser.PendingPurchases().empty());
    EXPECT_FALSE(run->preferences.HasKey(Purchaser::k_pendingPurchasesKey));
}

TEST_F(PurchaseRestart, RecordThatCannotBeStoredLeavesThePurchaseOpenInTheStore) {
    auto run = Start();
    // A write that never lands, as on a full disk.
    run->preferences.SetBeforeRename([](const std::filesystem::path&) { return false; });
    Buy(*run);
    // Without a stored record nothing is reported and the store is not told that the purchase is
    // complete. The ledger therefore keeps it, and the next start gets another chance.
    EXPECT_TRUE(run->sender.sent.empty());
    EXPECT_EQ(run->failures, 1) << "the overlay ends";
    ASSERT_EQ(ledger->unfinished.size(), 1u);
    run = Restart(run);
    harness.RunFrames(2);
    ASSERT_EQ(run->sender.sent.size(), 1u) << "delivered again and stored this time";
    EXPECT_TRUE(ledger->unfinished.empty());
}

// Store outcomes of a purchase: which event ends the overlay and whether a record exists.
TEST(Purchaser, StoreOutcomesEndTheOverlayOnce) {
    using Kind = FakeStore::PurchaseScript::Kind;
    struct Row {
        const char* name;
        Kind kind;
        bool recorded;
        int failures;
    };
    // Cancel, failure and deferral end alike, with one failure event and no record. A success
    // without a receipt is still recorded and reported like any other.
    const Row rows[] = {
        {"success", Kind::Success, true, 0},
        {"success without receipt", Kind::SuccessWithoutReceipt, true, 0},
        {"cancel", Kind::Cancel, false, 1},
        {"named failure", Kind::Failure, false, 1},
        {"deferral", Kind::Deferral, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::TestHarness harness;
        platform::MemoryPreferences preferences;
        // A null ledger is enough here, since no row restarts the app.
        FakeStore store(harness.GetEngine(), nullptr);
        store.AddProduct(Product("gems_big"));
        store.SetPurchaseScript({row.kind, platform::PurchaseFailureReason::PaymentDeclined, false});
        ScriptedPurchaseSender sender;
        PurchaseEvents events;
        int started = 0;
        int failures = 0;
        events.OnPurchaseStarted.Add([&] { ++started; });
        events.OnPurchaseFailed.Add([&] { ++failures; });
        // Declared after the objects it refers to, so it is destroyed before them at the end of
        // each pass.
        Purchaser purchaser(store, preferences, sender, events);
        purchaser.InitializePurchasing({"gems_big"});
        harness.RunFrames(1);
        purchaser.BuyProductID("gems_big");
        EXPECT_EQ(store.Initiated().size(), 1u);
        // The store answers on a later frame, so even the cancel and failure rows show no failure
        // right after the call.
        EXPECT_EQ(failures, 0) << "never inside the call";
        harness.RunFrames(1);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(failures, row.failures);
        EXPECT_EQ(purchaser.PendingPurchases().size(), row.recorded ? 1u : 0u);
        EXPECT_EQ(sender.sent.size(), row.recorded ? 1u : 0u);
        if (row.kind == Kind::SuccessWithoutReceipt) {
            EXPECT_TRUE(purchaser.PendingPurchases()[0].purchasedProduct.receiptJson.empty());
        }
        // A deferral first ends as a failure with nothing sent. The later approval brings the
        // purchase in as a normal delivery, so the reports go from 0 to 1.
        if (row.kind == Kind::Deferral) {
            store.ApproveDeferred();
            harness.RunFrames(1);
            EXPECT_EQ(sender.sent.size(), 1u) << "an approved purchase arrives as paid";
        }
    }
}

TEST(Purchaser, RefusesToBuyPriceOrRestoreBeforeTheStoreIsReady) {
    engine::TestHarness harness;
    platform::MemoryPreferences preferences;
    FakeStore store(harness.GetEngine(), nullptr);
    store.AddProduct(Product("gems_big", "4,99 EUR"));
    ScriptedPurchaseSender sender;
    PurchaseEvents events;
    int started = 0;
    events.OnPurchaseStarted.Add([&] { ++started; });
    Purchaser purchaser(store, preferences, sender, events);
    logging::ScopedLogCapture log;

    // Without a known price the product id is returned in its place. The same fallback serves an
    // unknown id once the store is ready.
    EXPECT_EQ(purchaser.GetLocalizedPrice("gems_big"), "gems_big");
    purchaser.BuyProductID("gems_big");
    EXPECT_TRUE(log.Contains("BuyProductID FAIL. Not initialized."));
    purchaser.RestorePurchases();
    EXPECT_TRUE(log.Contains("RestorePurchases FAIL. Not initialized."));
    purchaser.InitializePurchasing({"gems_big"});
    harness.RunFrames(1);
    EXPECT_TRUE(log.Contains("[Purchaser] All good! No Pending Purchases :)"));
    // Only an Apple store restores transactions.
    purchaser.RestorePurchases();
    EXPECT_TRUE(log.Contains("RestorePurchases FAIL. Not supported on this platform. Current = Linux"));
    EXPECT_EQ(purchaser.GetLocalizedPrice("gems_big"), "4,99 EUR");
    EXPECT_EQ(purchaser.GetLocalizedPrice("unknown"), "unknown");
    purchaser.BuyProductID("unknown");
    // Covers both refused purchases, the one before the store was ready and the one with an
    // unknown id. Neither may raise the start event or reach the store.
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(store.Initiated().empty());
    EXPECT_EQ(store.RegisteredProducts(), std::vector<std::string>{"gems_big"});
}

TEST(Purchaser, ReceiptNeverReachesTheLog) {
    engine::TestHarness harness;
    platform::MemoryPreferences preferences;
    FakeStore store(harness.GetEngine(), nullptr);
    store.AddProduct(Product("gems_big"));
    ScriptedPurchaseSender sender;
    PurchaseEvents events;
    Purchaser purchaser(store, preferences, sender, events);
    // Capturing starts before the initialization, so the log of the whole purchase is searched.
    logging::ScopedLogCapture log;
    purchaser.InitializePurchasing({"gems_big"});
    harness.RunFrames(1);
    purchaser.BuyProductID("gems_big");
    harness.RunFrames(1);
    // Without this the loop below would also pass when no purchase had gone through. The fake
    // store's payloads look like "payload-T1", so the shared prefix finds a receipt whatever its
    // transaction.
    ASSERT_EQ(sender.sent.size(), 1u);
    for (const std::string& line : log.Texts()) EXPECT_EQ(line.find("payload-"), std::string::npos) << line;
}

}  // namespace
}  // namespace economy
