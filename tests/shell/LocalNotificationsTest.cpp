/*
 * Checks how reminders for lives and hatching eggs are timed, stored, replaced and reported. The
 * fixture puts one fixed time on the harness clock and the device clock and connects the service
 * to a recording layer, a local login record and a list of reports. A test then schedules or
 * cancels and compares these views: the record looked up by kind, what the device has pending or
 * cancelled, and the reports sent.
 */
#include "shell/LocalNotificationsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/LoginData.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "engine/testing/TestHarness.h"
#include "platform/testing/RecordingLocalNotificationLayer.h"
#include "shell/AnalyticsHooks.h"

namespace shell {
namespace {

// The kinds are keys of ScheduledNotifications and also the last digits of a uid, so changing a
// number changes the uids expected below.
constexpr std::int32_t k_lives = 8;
constexpr std::int32_t k_egg = 7;

struct Report {
    std::string uid, trigger, type, ts;
    bool operator==(const Report&) const = default;
};

class LocalNotificationsTest : public ::testing::Test {
protected:
    LocalNotificationsTest() { UseClock(1'712'345'678); }

    // Moves both clocks together: the harness takes seconds and the device clock milliseconds,
    // hence the factor 1000. A test may call it again to start from another time; the same hooks
    // are then set anew.
    void UseClock(std::int64_t now) {
        m_now = now;
        m_harness.SetWallClockUnixSeconds(now);
        data::PlayerProgressController::Instance().SetDeviceClock([now] { return now * 1000; });
        auto& context = LocalNotificationsService::ContextOf(m_harness.GetEngine());
        context.layer = &m_layer;
        context.loginRecord = [this] { return &m_record; };
        context.saveLoginRecord = [this] { ++m_saves; };
        AnalyticsHooks::Of(m_harness.GetEngine()).SendNotification =
            [this](const std::string& uid, const std::string& trigger, const std::string& type, const std::string& ts) {
                m_reports.push_back({uid, trigger, type, ts});
            };
    }

    // The progress controller is a singleton that outlives the fixture, so the clock and profile
    // set here must not reach the next test.
    ~LocalNotificationsTest() override { data::PlayerProgressController::Instance().Reset(); }

    std::optional<backend::LocalNotificationInfo> Stored(std::int32_t kind) const {
        if (!m_record.ScheduledNotifications) {
            return std::nullopt;
        }
        const auto found = m_record.ScheduledNotifications->find(kind);
        if (found == m_record.ScheduledNotifications->end()) {
            return std::nullopt;
        }
        return found->second;
    }

    engine::TestHarness m_harness;
    platform::RecordingLocalNotificationLayer m_layer;
    backend::LoginData m_record;
    int m_saves = 0;
    std::vector<Report> m_reports;
    std::int64_t m_now = 0;
};

// The delay runs until the counter is full: missing lives times the period in minutes times 60,
// less the distance of the stamp from now in either direction. Three of five at 30 minutes gives 2
// * 1800 - 600 = 3000. A result of zero, a full counter or a zero period schedules nothing.
TEST_F(LocalNotificationsTest, LivesReminderDelays) {
    struct Row {
        const char* name;
        std::int64_t value;
        std::int64_t maxLives;
        std::int64_t lifeEvery;
        std::int64_t stampOffset;  // counter ts - now
        std::optional<std::int64_t> delay;
    };
    const std::vector<Row> rows = {
        {"three of five, ten minutes in", 3, 5, 30, -600, 3000},
        {"a stamp in the future counts its distance", 3, 5, 30, 600, 3000},
        {"one life regained, 200 s into the next", 3, 5, 30, -2000, 1600},
        {"exactly one period: the next life is a full period away", 3, 5, 30, -1800, 1800},
        {"exactly two periods, one life still missing", 2, 5, 30, -3600, 1800},
        {"regained up to full", 4, 5, 30, -1800, std::nullopt},
        {"already full", 5, 5, 30, -10, std::nullopt},
        {"no regeneration period", 3, 5, 0, -600, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A sooner reminder is kept over a later one, so a reminder left from an earlier row would
        // decide this row's result.
        m_record.ScheduledNotifications.reset();
        m_reports.clear();
        LocalNotificationsManager::TryToScheduleAnyLivesFullNotification(
            k_lives, data::GameProperty(m_now + row.stampOffset, row.value), row.maxLives, row.lifeEvery);
        const auto stored = Stored(k_lives);
        if (!row.delay) {
            EXPECT_FALSE(stored.has_value());
            continue;
        }
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->deliveryTime, m_now + *row.delay);
        // The uid joins the last six digits of the current time, 345678 of 1712345678, with the
        // kind 8. It does not depend on the delivery time, so the rows with a reminder share it.
        EXPECT_EQ(stored->uid, 3456788);
        EXPECT_EQ(m_layer.Pending().back().deliveryTime, m_now + *row.delay);
        ASSERT_FALSE(m_reports.empty());
        EXPECT_EQ(m_reports.back(), (Report{"3456788", "LivesFull", "set", std::to_string(m_now + *row.delay)}));
    }
}

// The cancel report carries the uid of the reminder being removed and "0" as its time, since
// nothing is due any more.
TEST_F(LocalNotificationsTest, AFullCounterCancelsTheOldReminder) {
    LocalNotificationsManager::ScheduleLocalNotification(k_lives, "", 500);
    ASSERT_TRUE(Stored(k_lives));
    m_reports.clear();
    LocalNotificationsManager::TryToScheduleAnyLivesFullNotification(k_lives, data::GameProperty(m_now, 5), 5, 30);
    EXPECT_FALSE(Stored(k_lives));
    EXPECT_TRUE(m_layer.Pending().empty());
    EXPECT_EQ(m_reports, (std::vector<Report>{{"3456788", "LivesFull", "cancel", "0"}}));
}

// A second request does not push an existing reminder back: 900 s after 100 s changes nothing and
// reports nothing. A delay of zero does not mean "now"; it removes what is stored and pending.
TEST_F(LocalNotificationsTest, ASoonerReminderStaysAndShortDelaysScheduleNothing) {
    LocalNotificationsManager::ScheduleLocalNotification(k_lives, "", 100);
    const auto first = Stored(k_lives);
    m_reports.clear();
    LocalNotificationsManager::ScheduleLocalNotification(k_lives, "", 900);
    EXPECT_EQ(Stored(k_lives), first);
    EXPECT_TRUE(m_reports.empty());

    LocalNotificationsManager::ScheduleLocalNotification(k_lives, "", 0);
    EXPECT_FALSE(Stored(k_lives));
    EXPECT_TRUE(m_layer.Pending().empty());

    // Nothing stored: the device is asked to cancel uid 0 and nothing is reported.
    m_reports.clear();
    LocalNotificationsManager::CancelLocalNotification(k_egg);
    EXPECT_EQ(m_layer.Cancelled().back(), 0);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(LocalNotificationsTest, AUidThatLostItsLeadingZeroStillReadsBackAsItsKind) {
    UseClock(1'700'012'345);
    LocalNotificationsManager::ScheduleLocalNotification(k_lives, "", 600);
    ASSERT_TRUE(Stored(k_lives));
    // The time ends in 012345, so the uid text is "0123458", but stored as a number it loses the
    // zero and becomes 123458. The report keeps the full text.
    EXPECT_EQ(Stored(k_lives)->uid, 123458);
    EXPECT_EQ(m_reports.back().uid, "0123458");

    // Taken as six time digits followed by the kind, 123458 has no digit left for a kind and gives
    // 0. The full lookup still finds 8 for it because that uid is stored; 345678 has six digits
    // too but is not stored, so it stays 0. Kinds of two digits work: 34567813 gives 13.
    EXPECT_EQ(LocalNotificationsService::KindFromUidDigits(123458), 0);
    EXPECT_EQ(LocalNotificationsService::GetLocalNotificationTypeFromUid(123458), k_lives);
    EXPECT_EQ(LocalNotificationsService::GetLocalNotificationTypeFromUid(3456788), 8);
    EXPECT_EQ(LocalNotificationsService::GetLocalNotificationTypeFromUid(34567813), 13);
    EXPECT_EQ(LocalNotificationsService::GetLocalNotificationTypeFromUid(345678), 0);
}

// The nest that hatched 5 s ago is passed over, and of the two still hatching the one due in 300 s
// wins over the one due in 900 s. The stored name is the nest's key, not its egg.
TEST_F(LocalNotificationsTest, TheEggReminderFollowsTheEarliestNestStillHatching) {
    auto profile = std::make_shared<data::ProfileData>();
    profile->Nests.emplace();
    data::NestData past(true);
    past.hatchingEgg = "A";
    past.HatchTime = m_now - 5;
    data::NestData late(true);
    late.hatchingEgg = "B";
    late.HatchTime = m_now + 900;
    data::NestData soon(true);
    soon.hatchingEgg = "C";
    soon.HatchTime = m_now + 300;
    profile->Nests->insert_or_assign("Past", past);
    profile->Nests->insert_or_assign("Late", late);
    profile->Nests->insert_or_assign("Soon", soon);
    data::PlayerProgressController::Instance().SetProfileData(profile);

    LocalNotificationsManager::TryToScheduleEggCanHatchNotification();
    ASSERT_TRUE(Stored(k_egg));
    EXPECT_EQ(Stored(k_egg)->name, "Soon");
    EXPECT_EQ(Stored(k_egg)->deliveryTime, m_now + 300);
    EXPECT_EQ(m_layer.Channels().size(), 1u);

    // One egg reminder pending on the device: no second one.
    m_reports.clear();
    LocalNotificationsManager::TryToScheduleEggCanHatchNotification();
    EXPECT_TRUE(m_reports.empty());
}

}  // namespace
}  // namespace shell
