/*
 * Tests of which live ops are running and which of them is announced in a popup. The manager
 * combines the loaded definitions with the device clock and its UTC offset, the quest table, the
 * player's quest progress and the state of the tutorials. The fixture supplies these as fixed
 * values, and tests move the time by changing one member that the clock reads. Asking for the
 * announcement also records the running live ops and the announced one, which opening the quest
 * then uses. Messages are checked through a console writer that collects lines.
 */
#include "economy/LiveOpsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ConsoleLines.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/TablesFixture.h"
#include "engine/testing/TestHarness.h"
#include "logging/Console.h"
#include "platform/SystemInfo.h"
#include "platform/testing/FixedSystemInfo.h"
#include "tutorial/TutorialDirectorRig.h"
#include "tutorial/TutorialManager.h"

namespace economy {
namespace {

// The device is an hour east of UTC: "2026-12-18" begins at 2026-12-17T23:00:00Z.
constexpr std::int64_t k_midnight18 = 1'797'548'400;
// A day is a plain 86 400 s here, since the fixture's UTC offset never changes.
constexpr std::int64_t k_midnight19 = k_midnight18 + 86'400;

class LiveOpsManagerTest : public testing::Test {
protected:
    // Sets up the tables, time zone, clock and profile before the manager is created, so it finds
    // them in place from its first moment.
    LiveOpsManagerTest() {
        m_previousOut = logging::Console::SetOut(m_console);
        const auto result = data::PropsData::Instance().LoadProps(data::testing::FixtureTablesText());
        EXPECT_TRUE(result) << result.Message();
        auto device = std::make_shared<platform::FixedSystemInfo>();
        // A fixed offset of one hour keeps the day boundaries the same on whatever machine the
        // tests run.
        device->utcOffsetSeconds = 3600;
        platform::SystemInfoSlot::Of(m_harness.GetEngine()).info = device;
        // The clock reads m_now at each call, so a test changes the time by assigning seconds to
        // it; the factor turns them into milliseconds.
        data::PlayerProgressController::Instance().SetDeviceClock([this] { return m_now * 1000; });
        data::PlayerProgressController::Instance().SetProfileData(m_profile);
        m_manager = &m_harness->CreateObject("LiveOpsManager").AddComponent<LiveOpsManager>();
    }
    // The definitions, tables and progress are global. Resetting the progress also drops the
    // clock, whose function points at this fixture, and the console gets its former writer back.
    ~LiveOpsManagerTest() override {
        LiveOpsData::Instance().Reset();
        data::PropsData::Instance().Reset();
        data::PlayerProgressController::Instance().Reset();
        logging::Console::SetOut(m_previousOut);
    }

    static void Load(const std::string& definitions) { ASSERT_TRUE(LiveOpsData::Instance().Load(definitions)); }

    std::vector<std::string> ActiveIds() const {
        std::vector<std::string> ids;
        for (const LiveOpsManager::Definition& definition : m_manager->GetActiveLiveops())
            ids.push_back(definition->id);
        return ids;
    }

    engine::TestHarness m_harness;
    std::shared_ptr<data::testing::ConsoleLines> m_console = std::make_shared<data::testing::ConsoleLines>();
    std::shared_ptr<logging::TextWriter> m_previousOut;
    std::shared_ptr<data::ProfileData> m_profile = std::make_shared<data::ProfileData>();
    // One hour into the 18th on the device, which is exactly midnight UTC of the same date.
    std::int64_t m_now = k_midnight18 + 3600;
    LiveOpsManager* m_manager = nullptr;
};

TEST_F(LiveOpsManagerTest, ALiveOpRunsFromItsStartDayThroughItsWholeEndDay) {
    Load(R"([{"id":"ends","start":"2026-12-01","end":"2026-12-18","descriptor":"q1"},
             {"id":"starts","start":"2026-12-18","end":"2026-12-31","descriptor":"q1"},
             {"id":"utc","start":"2026-12-01T00:00:00Z","end":"2026-12-18T00:00:00Z","descriptor":"q1"},
             {"id":"unreadable","start":"soon","end":"2026-12-31","descriptor":"q1"}])");
    struct Row {
        const char* name;
        std::int64_t now;
        std::vector<std::string> active;
    };
    // A plain date is read in device time, one with a Z in UTC. So "ends" runs up to and including
    // midnight of the 19th on the device, while "utc", with the same end date, lasts 3600 s
    // longer. The start is included as well: "starts" appears at its midnight and not a second
    // before.
    const Row rows[] = {
        {"a second before the start day", k_midnight18 - 1, {"ends", "utc"}},
        {"the start day's midnight", k_midnight18, {"ends", "starts", "utc"}},
        {"the end day's last instant, device time", k_midnight19, {"ends", "starts", "utc"}},
        {"one second later", k_midnight19 + 1, {"starts", "utc"}},
        {"the UTC end day's last instant", k_midnight19 + 3600, {"starts", "utc"}},
        {"one second later in UTC", k_midnight19 + 3601, {"starts"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the clock moves between rows; the definitions stay loaded, so the manager must
        // judge them afresh at each call.
        m_now = row.now;
        EXPECT_EQ(ActiveIds(), row.active);
    }
    EXPECT_EQ(
        m_console->lines.back(),
        "[LiveOpsManager] live op unreadable: start \"soon\" or end \"2026-12-31\" is not a date; it is left out");
}

TEST_F(LiveOpsManagerTest, CompletedQuestsAndUnfinishedTutorialsRunNothing) {
    Load(R"([{"id":"done","start":"2026-12-01","end":"2026-12-31","descriptor":"q1"},
             {"id":"halfway","start":"2026-12-01","end":"2026-12-31","descriptor":7},
             {"id":"no-quest","start":"2026-12-01","end":"2026-12-31","descriptor":"missing"}])");
    // The progress is optional in the profile and has to be created before entries can go in. It
    // is keyed by the live op's id, not by its descriptor.
    m_profile->QuestsStatus.emplace();
    m_profile->QuestsStatus->insert_or_assign("done", 5);
    m_profile->QuestsStatus->insert_or_assign("halfway", 3);
    // "done" has reached the end of its quest with 5, "halfway" has not with 3, and "no-quest"
    // names a descriptor without a quest in the tables. The numeric descriptor 7 still finds its
    // quest.
    EXPECT_EQ(ActiveIds(), std::vector<std::string>{"halfway"});

    // One unfinished tutorial holds back everything, even "halfway", which was running a moment
    // ago.
    tutorial::testing::DirectorWithATutorialLeft(m_harness.GetEngine());
    EXPECT_EQ(ActiveIds(), std::vector<std::string>{});
    EXPECT_EQ(m_manager->GetLiveOpsProto(), std::nullopt);
}

TEST_F(LiveOpsManagerTest, TheFirstRunningLiveOpAskingForAPopupIsAnnounced) {
    // "quiet" comes first but its popup value is "yes", and only the text "true" asks for a popup.
    // Both "fire" and "water" qualify, and the earlier one in the list wins.
    Load(R"([{"id":"quiet","name":"quest_quiet","start":"2026-12-01","end":"2026-12-31","popup":"yes",
              "descriptor":"q1"},
             {"id":"fire","name":"quest_fire","start":"2026-12-01","end":"2026-12-31","popup":"true","order":4,
              "text":"quest_fire_text","monster":"Cindrel","bodyImageUrl":"https://cdn/fire.png","waitImages":"",
              "descriptor":"q1"},
             {"id":"water","name":"quest_water","start":"2026-12-01","end":"2026-12-31","popup":"true",
              "descriptor":"q1"}])");

    const std::optional<ProtopopupItem> announcement = m_manager->GetLiveOpsProto();

    ProtopopupItem expected;
    expected.id = "fire";
    expected.message = "quest_fire_text";
    expected.bodyImageURL = "https://cdn/fire.png";
    expected.headerMonster = "Cindrel";
    // The name with a # in front becomes the header, while openQuest takes the same name without
    // it.
    expected.headerText = "#quest_fire";
    expected.subtittleText = "#quest_tittle";
    expected.order = 4;
    expected.openQuest = "quest_fire";
    expected.waitImages = "";
    EXPECT_EQ(announcement, expected);
    // "quiet" and "water" are running too; asking for a popup decides only which live op is
    // announced.
    EXPECT_EQ(m_manager->ActiveLiveOps().size(), 3u);
    ASSERT_NE(m_manager->AnnouncedLiveOp(), nullptr);
    m_manager->OpenTheQuestAndCloseThePopup();
    EXPECT_EQ(m_console->lines.back(), "[LiveOpsManager] the stage map of fire opens with the quests screen");

    // None qualifying any more: nothing is announced, nor remembered.
    m_now = k_midnight18 + 30 * 86'400;
    EXPECT_EQ(m_manager->GetLiveOpsProto(), std::nullopt);
    EXPECT_EQ(m_manager->AnnouncedLiveOp(), nullptr);
}

}  // namespace
}  // namespace economy
