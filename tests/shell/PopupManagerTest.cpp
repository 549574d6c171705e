/*
 * Checks the queue of popups shown when the lobby starts: offers, a quest and mails are gathered,
 * sorted and placed around the scene's own popups, then shown one after another. LoadTables,
 * LoadMails and LoadQuest fill shared singletons, and StartLobby builds the scene and runs it to
 * the manager's start, so data must be loaded first. Tests then press buttons or call the
 * callbacks kept by ScenePopup, and read the result from the queue's arrangement, the console
 * lines and the count of hand-overs. The time of the last gathering is static and outlives each
 * lobby, so it decides whether the next start gathers.
 */
#include "shell/PopupManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ConsoleLines.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "economy/DailyRewardsManager.h"
#include "economy/LiveOpsData.h"
#include "economy/LiveOpsManager.h"
#include "economy/MailData.h"
#include "economy/Mailbox.h"
#include "economy/ProtoPopup.h"
#include "economy/ProtoPopupResources.h"
#include "engine/GameObject.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "logging/Console.h"
#include "platform/SystemInfo.h"
#include "platform/testing/FixedSystemInfo.h"
#include "shell/ManageScenes.h"
#include "shell/PopupBase.h"
#include "shell/SceneTable.h"
#include "tutorial/TutorialDirectorRig.h"
#include "tutorial/TutorialManager.h"
#include "json/Json.h"

namespace shell {
namespace {

using economy::ProtopopupItem;
using economy::ProtopopupType;

// 2026-12-18T12:00:00Z.
constexpr std::int64_t k_now = 1'797'595'200;

// A popup of the scene's own list that keeps the queue's callbacks for the test.
class ScenePopup final : public BaseComponent, public PopupBase {
public:
    // Showing only stores the callbacks and calls neither, so the queue stands still until a test
    // calls onClose or onOpen in the player's place.
    void TryShowPopup(std::function<void()> close, std::function<void()> open) override {
        ++shows;
        onClose = std::move(close);
        onOpen = std::move(open);
    }
    void Init() override { ++inits; }

    int shows = 0;
    int inits = 0;
    std::function<void()> onClose;
    std::function<void()> onOpen;
};

// The mail screen's part of the queue, recorded.
class RecordingMailbox final : public BaseComponent, public economy::Mailbox {
public:
    void OnVersionMailClick(const ProtopopupItem& mail) override { claimed.push_back(mail); }
    void OnLootClick() override { ++lootShown; }

    std::vector<ProtopopupItem> claimed;
    int lootShown = 0;
};

// Makes an offer that runs through December 2026 and is therefore active at k_now. It names no
// pack and no shop tab, so its button has nothing to open until a test adds one.
ProtopopupItem Offer(std::string id, int order) {
    ProtopopupItem offer;
    offer.id = std::move(id);
    offer.type = "offer";
    offer.dateStart = "2026-12-01";
    offer.dateEnd = "2026-12-31";
    offer.order = order;
    offer.popup = "POPUP_Offer";
    offer.message = "offer_message";
    return offer;
}

// Makes a mail that can be queued: its popup field has a value. Resetting that field makes a mail
// that stays out of the queue.
ProtopopupItem Mail(std::string id, int order) {
    ProtopopupItem mail;
    mail.id = std::move(id);
    mail.order = order;
    mail.popup = "";
    mail.message = "mail_message";
    return mail;
}

class PopupManagerTest : public testing::Test {
protected:
    struct Lobby {
        engine::GameObject* root = nullptr;
        PopupManager* manager = nullptr;
        std::vector<ScenePopup*> scenePopups;
        RecordingMailbox* mailbox = nullptr;
    };

    PopupManagerTest() {
        // The time of the last gathering is static, so a value left by an earlier test could hold
        // back this test's first start.
        PopupManager::lastOffersTs.reset();
        m_previousOut = logging::Console::SetOut(m_console);
        engine::Engine& engine = m_harness.GetEngine();
        engine::Screen::Of(engine).SetResolution(1080, 1920);
        m_harness.SetWallClockUnixSeconds(k_now);
        // The device clock is derived from the engine clock, so one call to
        // SetWallClockUnixSeconds moves both. The lambda refers to this fixture's engine, which is
        // why the destructor resets the controller while the harness still exists.
        data::PlayerProgressController::Instance().SetDeviceClock(
            [&engine] { return engine.Clock().UtcNowUnixSeconds() * 1000; });
        // Both conditions for showing popups are met by default; the tutorial test takes them away
        // one at a time.
        m_profile->AllNewTutorialsFinished = true;
        data::PlayerProgressController::Instance().SetProfileData(m_profile);
        // Dates without a zone are read in the device's zone, so one hour east of UTC makes local
        // and UTC midnight differ in the date tests.
        m_device->utcOffsetSeconds = 3600;
        platform::SystemInfoSlot::Of(engine).info = m_device;
        PopupManager::QueueEndOf(engine).onQueueEnded = [this] { ++m_handOvers; };
        LoadTables({});
    }

    // The tables, progress, mails and quests are shared singletons. They are emptied, and the
    // earlier console writer is put back, before the members they may refer to are destroyed.
    ~PopupManagerTest() override {
        PopupManager::lastOffersTs.reset();
        data::PropsData::Instance().Reset();
        data::PlayerProgressController::Instance().Reset();
        economy::MailData::Instance().Reset();
        economy::LiveOpsData::Instance().Reset();
        logging::Console::SetOut(m_previousOut);
    }

    // Puts the popups and the threshold k_DailyRewardOrder into the fixture tables and loads the
    // whole document as JSON text, so the records pass through the real reader. An ASSERT that
    // fails here ends only this helper, not the calling test.
    void LoadTables(const std::vector<ProtopopupItem>& popups, float dailyRewardOrder = 3.f) {
        m_popups = popups;
        json::Value popupsValue;
        ASSERT_TRUE(json::Read(json::Write(popups), popupsValue));
        json::Value gameplay = data::testing::FixtureTables()["Gameplay"];
        gameplay.Set("k_DailyRewardOrder", json::Value::MakeObject({{"Value", json::Value(dailyRewardOrder)}}));
        const json::Value document = data::testing::With(
            data::testing::With(data::testing::FixtureTables(), "Popups", popupsValue), "Gameplay", gameplay);
        const json::Result loaded = data::PropsData::Instance().LoadProps(json::Write(document));
        ASSERT_TRUE(loaded) << loaded.Message();
    }

    void LoadMails(const std::vector<ProtopopupItem>& mails) {
        std::vector<std::string> texts;
        // The mailbox text is an array of strings, each holding one mail as JSON of its own, so
        // every mail is written before the list is.
        for (const ProtopopupItem& mail : mails) texts.push_back(json::Write(mail));
        ASSERT_TRUE(economy::MailData::Instance().LoadMails(json::Write(texts)));
    }

    // A running quest announced at `order`.
    void LoadQuest(int order) {
        const std::string definitions = R"([{"id":"quest_fire","name":"quest_fire","start":"2026-12-01",
            "end":"2026-12-31","popup":"true","order":)" +
                                        std::to_string(order) + R"(,"descriptor":"q1","waitImages":""}])";
        ASSERT_TRUE(economy::LiveOpsData::Instance().Load(definitions));
    }

    // The lobby scene: its own popups in the queue, the mailbox and the quests screen,
    // run up to the manager's start. A lobby already standing is taken down first.
    // With `dailyRewards` the daily rewards lead the scene's list.
    Lobby StartLobby(int scenePopups = 1, bool dailyRewards = false) {
        // Two lobbies at once would mix their popups, since Shown searches all objects. The step
        // lets the old one disappear; pointers kept from an earlier Lobby are invalid afterwards.
        if (m_lobby.Get() != nullptr) {
            m_harness->Destroy(m_lobby.Get());
            m_harness.Step();
        }
        Lobby lobby;
        engine::GameObject& root = m_harness->CreateObject("WorldMapRoot");
        m_lobby = &root;
        lobby.root = &root;
        root.CreateChild("EventSystem").AddComponent<engine::EventSystem>();
        engine::GameObject& canvas = root.CreateChild("Canvas");
        SceneTable::AddCanvas(canvas);
        canvas.AddComponent<engine::GraphicRaycaster>();
        engine::GameObject& popupParent = canvas.CreateChild("CNT_Popups");
        SceneTable::Stretch(popupParent);

        PopupManager& manager = root.CreateChild("PopupManager").AddComponent<PopupManager>();
        lobby.manager = &manager;
        // These fields must be filled before the step below, because the manager's start already
        // reads the resources, the parent and the list of popups.
        manager.m_protoPopupResources = economy::ProtoPopupResources::Plain();
        manager.m_protoPopupParent = &popupParent;
        manager.m_liveops = &root.CreateChild("LiveOpsManager").AddComponent<economy::LiveOpsManager>();
        lobby.mailbox = &root.CreateChild("MailScreen").AddComponent<RecordingMailbox>();
        manager.m_mails = lobby.mailbox;
        if (dailyRewards) {
            engine::GameObject& daily = root.CreateChild("DailyRewards");
            daily.AddComponent<economy::DailyRewardsManager>();
            // Goes in ahead of the loop, so the daily rewards come first among the scene's
            // entries.
            manager.m_popupsToHandle.emplace_back(&daily);
        }
        for (int i = 0; i < scenePopups; ++i) {
            engine::GameObject& object = root.CreateChild("ScenePopup" + std::to_string(i));
            lobby.scenePopups.push_back(&object.AddComponent<ScenePopup>());
            manager.m_popupsToHandle.emplace_back(&object);
        }
        // One frame runs the manager's start: gathering, placing and showing the first popup all
        // happen here when nothing holds them back.
        m_harness.Step();
        return lobby;
    }

    // The queue as "id@order" for remote popups and "scene" for the scene's own.
    static std::string Arrangement(const PopupManager& manager) {
        std::string text;
        for (const engine::Ref<engine::GameObject>& entry : manager.m_popupsToHandle) {
            if (!text.empty()) text += ' ';
            // A scene popup has no ProtoPopup, which is how the two kinds are told apart. After a
            // gathering, the order printed for a remote popup is its place in the queue and no
            // longer the server's order.
            const economy::ProtoPopup* remote = entry ? entry->GetComponent<economy::ProtoPopup>() : nullptr;
            if (remote == nullptr || !remote->protoItem) {
                text += "scene";
            } else {
                text += remote->protoItem->id.value_or("?") + "@" + std::to_string(remote->protoItem->order);
            }
        }
        return text;
    }

    static std::vector<std::string> Ids(const std::vector<ProtopopupItem>& records) {
        std::vector<std::string> ids;
        for (const ProtopopupItem& record : records) ids.push_back(record.id.value_or("?"));
        return ids;
    }

    // The remote popup on show: the one active popup of the lobby.
    economy::ProtoPopup* Shown() {
        for (economy::ProtoPopup* popup : m_harness->FindObjectsOfType<economy::ProtoPopup>()) {
            if (popup->GetGameObject().ActiveInHierarchy()) return popup;
        }
        return nullptr;
    }

    // Waits until the shown remote popup appears and presses one of its buttons.
    void PressOnShown(const char* button) {
        // The popup object can exist before its content is shown, so the wait also asks for
        // m_parent to be active. Pressing earlier could find no button; after 2 seconds the wait
        // gives up and the helper fails.
        ASSERT_TRUE(m_harness.RunUntil([this] { return Shown() && Shown()->m_parent->ActiveInHierarchy(); }, 2.0));
        ASSERT_TRUE(m_driver.PressButton(button)) << button;
    }

    // The queue's own console lines, in order.
    std::vector<std::string> QueueLines() const {
        std::vector<std::string> lines;
        std::copy_if(m_console->lines.begin(), m_console->lines.end(), std::back_inserter(lines),
                     [](const std::string& line) { return line == "open" || line == "closed"; });
        return lines;
    }

    bool ConsoleHas(const std::string& line) const {
        return std::find(m_console->lines.begin(), m_console->lines.end(), line) != m_console->lines.end();
    }

    // Declared first because the driver is built from it, and so also destroyed after the members
    // below.
    engine::TestHarness m_harness;
    engine::UiTestDriver m_driver{m_harness};
    std::shared_ptr<data::testing::ConsoleLines> m_console = std::make_shared<data::testing::ConsoleLines>();
    std::shared_ptr<logging::TextWriter> m_previousOut;
    std::shared_ptr<data::ProfileData> m_profile = std::make_shared<data::ProfileData>();
    std::shared_ptr<platform::FixedSystemInfo> m_device = std::make_shared<platform::FixedSystemInfo>();
    std::vector<ProtopopupItem> m_popups;
    // A Ref instead of a pointer: it reads null once the lobby is destroyed, which StartLobby
    // checks.
    engine::Ref<engine::GameObject> m_lobby;
    int m_handOvers = 0;
};

TEST_F(PopupManagerTest, CandidatesTakeTheirPlacesAroundTheScenesPopups) {
    struct Row {
        const char* name;
        std::vector<ProtopopupItem> offers;
        std::vector<ProtopopupItem> mails;
        std::optional<int> questOrder;
        float dailyRewardOrder;
        int scenePopups;
        const char* arrangement;
    };
    // Orders 1, 2, 5 and 7 with a threshold of 3: a and b take 0 and 1, place 2 is left free
    // because 5 is the first order to reach 3, and c and d take 3 and 4. The scene's popup ends up
    // in the gap. With 2.9 the threshold becomes 2, so b already reaches it and goes to 2.
    const std::vector<Row> rows = {
        {"one position left out before the first order reaching the threshold",
         {Offer("a", 1), Offer("b", 2), Offer("c", 5), Offer("d", 7)},
         {},
         {},
         3.f,
         1,
         "a@0 b@1 scene c@3 d@4"},
        {"none reaching the threshold: the scene's popups follow",
         {Offer("a", 0), Offer("b", 1), Offer("c", 2)},
         {},
         {},
         3.f,
         2,
         "a@0 b@1 c@2 scene scene"},
        {"the first candidate reaching it", {Offer("a", 3), Offer("b", 4)}, {}, {}, 3.f, 1, "scene a@1 b@2"},
        {"the threshold is truncated toward zero", {Offer("a", 1), Offer("b", 2)}, {}, {}, 2.9f, 1, "a@0 scene b@2"},
        {"sorted by order, stable: offers, then the quest, then mails",
         {Offer("late", 4), Offer("o", 2)},
         {Mail("m", 2), Mail("n", 1)},
         2,
         9.f,
         1,
         "n@0 o@1 quest_fire@2 m@3 late@4 scene"},
        {"a place past the queue's end appends", {Offer("a", 1), Offer("b", 5)}, {}, {}, 3.f, 0, "a@0 b@2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a gathering of its own, and the last row's time would hold it back. The
        // quest data is emptied too, as only some rows load a quest.
        PopupManager::lastOffersTs.reset();
        LoadTables(row.offers, row.dailyRewardOrder);
        LoadMails(row.mails);
        economy::LiveOpsData::Instance().Reset();
        if (row.questOrder) LoadQuest(*row.questOrder);

        const Lobby lobby = StartLobby(row.scenePopups);

        // In the last row b is given place 2 while the queue holds just a, so it is appended and
        // still shows @2. The printed order can therefore be larger than the real index.
        EXPECT_EQ(Arrangement(*lobby.manager), row.arrangement);
        // The tables and the mailbox are shared: their records keep the server's orders.
        const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
        ASSERT_EQ(tables->Popups->size(), row.offers.size());
        for (std::size_t i = 0; i < row.offers.size(); ++i) {
            EXPECT_EQ((*tables->Popups)[i].order, row.offers[i].order);
            // Offer sets no popupType, so this is the value of an untouched record; the queue has
            // to mark copies, not the shared tables.
            EXPECT_EQ((*tables->Popups)[i].popupType, ProtopopupType::Quest);
        }
        ASSERT_EQ(economy::MailData::Instance().AllMailsData().size(), row.mails.size());
        for (std::size_t i = 0; i < row.mails.size(); ++i) {
            EXPECT_EQ(economy::MailData::Instance().AllMailsData()[i].order, row.mails[i].order);
        }
    }
}

TEST_F(PopupManagerTest, ALaterPassSortsByTheServersOrdersAgain) {
    // Renumbered orders 1, 2, 3 written back would put the scene's popup third next time.
    LoadTables({Offer("d", 7), Offer("c", 5)});
    LoadMails({Mail("m", 4)});
    // The sorted orders are 4, 5 and 7, and the first already reaches the threshold of 3, so place
    // 0 is left to the scene's popup and the rest take 1 to 3.
    EXPECT_EQ(Arrangement(*StartLobby().manager), "scene m@1 c@2 d@3");

    m_harness.SetWallClockUnixSeconds(k_now + PopupManager::k_offersInterval);
    EXPECT_EQ(Arrangement(*StartLobby().manager), "scene m@1 c@2 d@3");
}

// A gathering needs more than 43,200 s since the last one, measured on the device clock: exactly
// that many is still too soon. A clock set back gives a negative difference and holds it back too,
// while a missing time lets it run.
TEST_F(PopupManagerTest, TheGatheringRunsAtMostOnceInTwelveHoursOfDeviceTime) {
    struct Row {
        const char* name;
        std::optional<std::int64_t> previous;  // device seconds of the last gathering
        std::int64_t now;
        bool gathers;
    };
    const Row rows[] = {
        {"the first start after launch, whatever the clock", std::nullopt, 100, true},
        {"43,200 s after the last", k_now, k_now + 43'200, false},
        {"43,201 s after the last", k_now, k_now + 43'201, true},
        {"a clock set back before the last", k_now, k_now - 5, false},
    };
    LoadTables({Offer("a", 1)});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set directly instead of by a first lobby, so each row controls the difference exactly. A
        // row that gathers must replace it with its own now; the others must leave it alone.
        PopupManager::lastOffersTs = row.previous;
        m_harness.SetWallClockUnixSeconds(row.now);
        m_handOvers = 0;
        // The offer runs at whatever server time this row's clock gives.
        data::PlayerProgressController::Instance().CalculateTimestampDifference(k_now * 1000);

        const Lobby lobby = StartLobby();

        // Init of the scene's popups does not depend on the gathering: it runs on a start that is
        // held back as well.
        EXPECT_EQ(lobby.scenePopups[0]->inits, 1);
        EXPECT_EQ(Arrangement(*lobby.manager), row.gathers ? "a@0 scene" : "scene");
        EXPECT_EQ(PopupManager::lastOffersTs, row.gathers ? std::optional(row.now) : row.previous);
        // Held back, no queue runs at all: the scene's popup is not shown either.
        EXPECT_EQ(Shown() != nullptr, row.gathers);
        // Zero in both cases, for different reasons: when gathered, the offer is in front and
        // waits for the player; when held back, the queue does not run.
        EXPECT_EQ(lobby.scenePopups[0]->shows, 0);
        EXPECT_EQ(m_handOvers, 0);
    }
}

TEST_F(PopupManagerTest, AnOfferStaysActiveADayPastItsEndBothEndsIncluded) {
    // The device is an hour east of UTC: "2026-12-18" is 2026-12-17T23:00:00Z.
    constexpr std::int64_t k_localMidnight = 1'797'548'400;
    struct Row {
        const char* name;
        const char* dateStart;
        const char* dateEnd;
        std::int64_t now;
        bool active;
    };
    // The end is the written moment plus 86,400 s, inclusive. "2026-12-18" is local midnight, so
    // it still counts at the next midnight and fails one second later. The same day written with Z
    // ends 3,600 s later, and midnight at -05:00 is six hours after the device's midnight.
    const Row rows[] = {
        {"an end day at midnight runs through the next midnight", "2026-12-01", "2026-12-18", k_localMidnight + 86'400,
         true},
        {"and not a second longer", "2026-12-01", "2026-12-18", k_localMidnight + 86'401, false},
        {"a start day begins at its midnight", "2026-12-18", "2026-12-31", k_localMidnight, true},
        {"not a second before", "2026-12-18", "2026-12-31", k_localMidnight - 1, false},
        {"an end in UTC counts in UTC", "2026-12-01", "2026-12-18T00:00:00Z", k_localMidnight + 3'600 + 86'400, true},
        {"one second past it", "2026-12-01", "2026-12-18T00:00:00Z", k_localMidnight + 3'600 + 86'401, false},
        {"an end with its own offset", "2026-12-01", "2026-12-18T00:00:00-05:00", k_localMidnight + 6 * 3'600 + 86'400,
         true},
        {"an end time without a zone is the device's", "2026-12-01", "2026-12-18T12:00:00",
         k_localMidnight + 12 * 3'600 + 86'401, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProtopopupItem offer = Offer("a", 1);
        offer.dateStart = row.dateStart;
        offer.dateEnd = row.dateEnd;
        // Has the same dates as the offer under test but no popup, so it must be missing from the
        // list even while the dates fit.
        ProtopopupItem notAPopup = offer;
        notAPopup.id = "no-popup";
        notAPopup.popup.reset();
        LoadTables({offer, notAPopup});
        m_harness.SetWallClockUnixSeconds(row.now);
        const Lobby lobby = StartLobby();

        // The list is asked for directly and does not need a gathering. That matters because the
        // rows do not reset lastOffersTs and a start one second after another is held back.
        EXPECT_EQ(Ids(lobby.manager->GetActiveOffers()),
                  row.active ? std::vector<std::string>{"a"} : std::vector<std::string>{});
    }
}

// One unreadable date has two effects. The start-up gives up as a whole, so not even the good
// offer is queued, while GetActiveOffers leaves out only the bad record. The console line names
// the record, the field and its text, or none when the field has no value, and its ending tells
// the two cases apart.
TEST_F(PopupManagerTest, AnUnreadableDateStopsThePreparationAndNamesTheRecord) {
    struct Row {
        const char* name;
        std::optional<std::string> dateStart;
        std::optional<std::string> dateEnd;
        const char* logged;
    };
    const Row rows[] = {
        {"a start that is no date", "18/12/2026", "2026-12-31",
         "popup \"bad\": dateStart \"18/12/2026\" is not a date"},
        {"a day that does not exist", "2026-12-01", "2026-12-32",
         "popup \"bad\": dateEnd \"2026-12-32\" is not a date"},
        {"no end at all", "2026-12-01", std::nullopt, "popup \"bad\": dateEnd none is not a date"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProtopopupItem bad = Offer("bad", 2);
        bad.dateStart = row.dateStart;
        bad.dateEnd = row.dateEnd;
        LoadTables({Offer("good", 1), bad});
        m_console->lines.clear();
        PopupManager::lastOffersTs.reset();

        const Lobby lobby = StartLobby();

        EXPECT_TRUE(ConsoleHas("[PopupManager] " + std::string(row.logged) + "; the start-up popups are not prepared"));
        // The time is not recorded after a failed preparation, so the next start tries again
        // instead of waiting twelve hours.
        EXPECT_EQ(PopupManager::lastOffersTs, std::nullopt);
        EXPECT_EQ(Arrangement(*lobby.manager), "scene");
        // Time is given to a popup that might appear late: the scene's own popup must stay unshown
        // as well, and the queue must not count as ended.
        m_harness.RunFor(0.5);
        EXPECT_EQ(lobby.scenePopups[0]->shows, 0);
        EXPECT_EQ(m_handOvers, 0);
        // The offer icons still get the records that read.
        EXPECT_EQ(Ids(lobby.manager->GetActiveOffers()), std::vector<std::string>{"good"});
        EXPECT_TRUE(ConsoleHas("[PopupManager] " + std::string(row.logged) + "; it is left out"));
    }
}

TEST_F(PopupManagerTest, OnlyOffersOfAKnownPackOrOfNoPackAreQueued) {
    ProtopopupItem known = Offer("known", 1);
    known.shopItemID = "starter_pack";
    ProtopopupItem unknown = Offer("unknown", 2);
    unknown.shopItemID = "no_such_pack";
    ProtopopupItem empty = Offer("empty", 3);
    empty.shopItemID = "";
    const ProtopopupItem none = Offer("none", 4);
    // The threshold of 99 is above every order, so the offers stay together in front of the
    // scene's popup. Dropping the unknown pack leaves no gap, as places are given out after the
    // filtering.
    LoadTables({known, unknown, empty, none}, 99.f);

    EXPECT_EQ(Arrangement(*StartLobby().manager), "known@0 empty@1 none@2 scene");
}

// A mail is queued only if the profile has no entry for it and it carries a popup. Viewed and
// removed both count as known, so of four mails with the same order only one remains.
TEST_F(PopupManagerTest, MailsAlreadyInTheProfileOrWithoutPopupAreNotQueued) {
    m_profile->Mails.emplace();
    m_profile->Mails->insert_or_assign("viewed", data::MailState::viewed);
    m_profile->Mails->insert_or_assign("removed", data::MailState::removed);
    ProtopopupItem silent = Mail("silent", 1);
    silent.popup.reset();
    LoadMails({Mail("viewed", 1), silent, Mail("new", 1), Mail("removed", 1)});

    const Lobby lobby = StartLobby();

    EXPECT_EQ(Arrangement(*lobby.manager), "new@0 scene");
    ASSERT_NE(Shown(), nullptr);
    // The queue marks its copy as a mail, which decides later what its button does.
    EXPECT_EQ(Shown()->protoItem->popupType, ProtopopupType::Mail);
}

// The main action of an offer, a quest or a scene popup leads the player elsewhere, so the queue
// stops there and calls onQueueEnded at once; later entries are not shown. A mail's chest is
// opened in place, so the queue waits for the mail to close and then continues with the scene's
// popup.
TEST_F(PopupManagerTest, AMainActionEndsTheQueueAndHandsTheLinkOverAtOnceButAMailsDoesNot) {
    enum class First { Offer, Quest, ScenePopup, Mail };
    struct Row {
        const char* name;
        First first;
        const char* arrangement;
        bool ends;
    };
    const Row rows[] = {
        {"an offer's shop button", First::Offer, "shop@0 scene later@2", true},
        {"the quest's button", First::Quest, "quest_fire@0 scene later@2", true},
        {"a scene popup's main action", First::ScenePopup, "scene later@1", true},
        {"a mail's chest", First::Mail, "gift@0 scene later@2", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PopupManager::lastOffersTs.reset();
        m_handOvers = 0;
        economy::LiveOpsData::Instance().Reset();
        LoadMails({});
        // The first entry is the one under test; an offer at order 5 comes after the
        // scene's popup (k_DailyRewardOrder 3).
        ProtopopupItem later = Offer("later", 5);
        if (row.first == First::Offer) {
            ProtopopupItem offer = Offer("shop", 1);
            offer.openShopTab = "Gems";
            LoadTables({offer, later});
        } else {
            LoadTables({later});
        }
        if (row.first == First::Quest) LoadQuest(1);
        if (row.first == First::Mail) {
            ProtopopupItem mail = Mail("gift", 1);
            // Loot being present is what gives the mail a chest to claim; an object without
            // content is enough for that.
            mail.loot = json::Value::MakeObject();
            LoadMails({mail});
        }
        Lobby lobby = StartLobby();
        // Cleared after the start, so that QueueLines holds only what the action below causes.
        m_console->lines.clear();
        ASSERT_EQ(Arrangement(*lobby.manager), row.arrangement);

        if (row.first == First::ScenePopup) {
            ASSERT_EQ(lobby.scenePopups[0]->shows, 1);
            // The test calls the stored callback itself because ScenePopup has no button of its
            // own.
            lobby.scenePopups[0]->onOpen();
        } else {
            PressOnShown("BTN_Claim");
        }
        m_harness.Step();

        EXPECT_EQ(QueueLines(), std::vector<std::string>{"open"});
        if (row.ends) {
            EXPECT_EQ(m_handOvers, 1);
            // A second of frames makes sure nothing follows: no further popup and no second
            // hand-over. The scene popup's count is 1 only where it was itself the entry under
            // test.
            m_harness.RunFor(1.0);
            EXPECT_EQ(lobby.scenePopups[0]->shows, row.first == First::ScenePopup ? 1 : 0);
            EXPECT_EQ(m_handOvers, 1);
            if (row.first == First::Quest) {
                EXPECT_TRUE(ConsoleHas("[LiveOpsManager] the stage map of quest_fire opens with the quests screen"));
            }
            if (row.first == First::Offer) {
                EXPECT_EQ(ManageScenes::HandOver().MoveToPack, "Gems");
                // The hand-over to the next scene is shared, so it is emptied before another row
                // or test can read it.
                ManageScenes::HandOver().MoveToPack.clear();
            }
            continue;
        }
        // The mail was claimed before it showed and its loot presented on opening; the
        // queue waits for it to close and then goes on.
        ASSERT_EQ(lobby.mailbox->claimed.size(), 1u);
        EXPECT_EQ(lobby.mailbox->claimed[0].id, "gift");
        EXPECT_EQ(lobby.mailbox->claimed[0].popupType, ProtopopupType::Mail);
        EXPECT_EQ(lobby.mailbox->lootShown, 1);
        // The opened mail stays in front: nothing is shown and nothing handed over until the back
        // button closes it.
        m_harness.RunFor(0.5);
        EXPECT_EQ(lobby.scenePopups[0]->shows, 0);
        EXPECT_EQ(m_handOvers, 0);
        ASSERT_TRUE(m_driver.PressButton("BTN_Back"));
        m_harness.Step();
        // Opening a mail and closing it each report to the queue, while the entries above that end
        // the queue report only "open".
        EXPECT_EQ(QueueLines(), (std::vector<std::string>{"open", "closed"}));
        EXPECT_EQ(lobby.scenePopups[0]->shows, 1);
        EXPECT_EQ(m_handOvers, 0);
    }
}

TEST_F(PopupManagerTest, AQueueClosedToTheEndHandsTheLinkOverOnce) {
    LoadTables({Offer("first", 1), Offer("last", 4)});
    // The daily rewards, with no reward to give, close at once.
    const Lobby lobby = StartLobby(0, true);
    // Here "scene" stands for the daily rewards, which have no ProtoPopup. Order 1 is below the
    // threshold of 3 and order 4 reaches it, so the rewards sit at place 1.
    ASSERT_EQ(Arrangement(*lobby.manager), "first@0 scene last@2");
    m_console->lines.clear();

    // Offers with nothing to do accept and close.
    PressOnShown("BTN_Claim");
    // Two entries are still ahead after the first press, so the hand-over must not have happened
    // yet.
    EXPECT_EQ(m_handOvers, 0);
    PressOnShown("BTN_Claim");
    m_harness.Step();

    // Two lines come from the offers and one from the daily rewards, which need no press.
    EXPECT_EQ(QueueLines(), (std::vector<std::string>{"closed", "closed", "closed"}));
    EXPECT_EQ(m_handOvers, 1);
    EXPECT_EQ(Shown(), nullptr);
    m_harness.RunFor(1.0);
    EXPECT_EQ(m_handOvers, 1);
}

// The two tutorial checks act at different points. A tutorial left in the director stops the start
// before Init and gathering, so no time is recorded. Unfinished new-player tutorials in the
// profile stop only the showing: the queue is filled and the time is used up.
TEST_F(PopupManagerTest, UnfinishedTutorialsShowNothingAndHandNothingOver) {
    LoadTables({Offer("a", 1)});
    // A sequential tutorial still to run.
    tutorial::TutorialManager& tutorials = tutorial::testing::DirectorWithATutorialLeft(m_harness.GetEngine());
    Lobby lobby = StartLobby();
    m_harness.RunFor(1.0);
    EXPECT_EQ(lobby.scenePopups[0]->inits, 0);
    EXPECT_EQ(Arrangement(*lobby.manager), "scene");
    EXPECT_EQ(PopupManager::lastOffersTs, std::nullopt);
    EXPECT_EQ(m_handOvers, 0);

    // The director done but the profile's new-player tutorials not: gathered, not shown.
    tutorials.m_tutorials.clear();
    m_profile->AllNewTutorialsFinished = false;
    // This start can gather because the first one left lastOffersTs empty.
    lobby = StartLobby();
    m_harness.RunFor(1.0);
    EXPECT_EQ(lobby.scenePopups[0]->inits, 1);
    EXPECT_EQ(Arrangement(*lobby.manager), "a@0 scene");
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(lobby.scenePopups[0]->shows, 0);
    EXPECT_EQ(m_handOvers, 0);
}

// The record's order is used as the index, limited to the range from 0 to the queue's size: -1
// goes to the front and 7 behind both entries. The order itself is not corrected, so the
// arrangement still shows -1 and 7.
TEST_F(PopupManagerTest, InsertionsStayWithinTheQueue) {
    struct Row {
        int order;
        const char* arrangement;
    };
    const Row rows[] = {
        {-1, "new@-1 scene scene"}, {1, "scene new@1 scene"}, {2, "scene scene new@2"}, {7, "scene scene new@7"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.order);
        PopupManager::lastOffersTs = k_now;  // no gathering: the queue holds the scene's two
        const Lobby lobby = StartLobby(2);

        ASSERT_NE(lobby.manager->InstantiateProtoPopup(Offer("new", row.order), true), nullptr);

        EXPECT_EQ(Arrangement(*lobby.manager), row.arrangement);
    }
}

TEST_F(PopupManagerTest, InitRunsTheQueueAsItStands) {
    LoadTables({Offer("a", 1)});
    PopupManager::lastOffersTs = k_now;  // held back: the start runs nothing
    const Lobby lobby = StartLobby();
    ASSERT_EQ(lobby.scenePopups[0]->shows, 0);

    // Init shows the first entry of the existing queue without gathering, so the waiting offer
    // stays out and the recorded time does not change.
    lobby.manager->Init();

    EXPECT_EQ(Arrangement(*lobby.manager), "scene");
    ASSERT_EQ(lobby.scenePopups[0]->shows, 1);
    // Closing the only entry empties the queue, which ends it just as a queue that was gathered
    // would end.
    lobby.scenePopups[0]->onClose();
    m_harness.Step();
    EXPECT_EQ(m_handOvers, 1);
    EXPECT_EQ(PopupManager::lastOffersTs, k_now);
}

// With false as the second argument the popup does not enter the queue but is shown directly. Its
// button just closes it, and no "closed" line appears because the queue's callbacks are not
// attached.
TEST_F(PopupManagerTest, AnOfferIconsPopupShowsAtOnceWithoutActions) {
    PopupManager::lastOffersTs = k_now;
    const Lobby lobby = StartLobby();
    ProtopopupItem offer = Offer("icon", 6);
    offer.type = "no-such-template";  // falls back to the first template

    engine::GameObject* shown = lobby.manager->InstantiateProtoPopup(offer, false);

    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Arrangement(*lobby.manager), "scene");
    PressOnShown("BTN_Claim");
    m_harness.Step();
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_FALSE(ConsoleHas("closed"));
}

}  // namespace
}  // namespace shell
