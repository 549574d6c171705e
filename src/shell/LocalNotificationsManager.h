#pragma once

#include <cstdint>
#include <string>

#include "data/GameProperty.h"
#include "shell/LocalNotificationsService.h"

namespace shell {

// The game's reminders (egg ready, lives and titan lives full, free chests,
// daily reward ready and expiring): when each is due, from the current profile
// and the game tables; one pending reminder per kind, recorded in the login
// record and reported to tracking when set or cancelled. Works on the current
// engine's LocalNotificationsService context; server time comes from the
// profile holder, the device's UTC time from the engine clock.
class LocalNotificationsManager {
public:
    // Due in p_seconds (device clock). A reminder of that kind already due
    // sooner stays; a delay below 1 s leaves the kind with none.
    static void ScheduleLocalNotification(std::int32_t p_id, const std::string& p_name, std::int64_t p_seconds);
    // A stored reminder of the kind is due strictly between now and now + p_seconds.
    static bool IsScheduled(std::int32_t p_id, const std::string& p_name, std::int64_t p_seconds);
    static void CancelLocalNotification(std::int32_t p_id);
    static void CancelAllLocalNotifications();

    // Egg, lives, titan lives, daily reward, metal chest, diamond chest.
    static void TryToScheduleLocalNotifications();
    static void TryToScheduleEggCanHatchNotification();
    static void TryToScheduleLivesFullNotification();
    static void TryToScheduleTitanLivesFullNotification();
    static void TryToScheduleDailyRewardNotification();
    // p_id: 10 (metal) or 11 (diamond).
    static void TryToScheduleChestNotification(std::int32_t p_id);
    // `lifeEvery` in minutes per life.
    static void TryToScheduleAnyLivesFullNotification(std::int32_t p_id, const data::GameProperty& counter,
                                                      std::int64_t maxLives, std::int64_t lifeEvery);

    // The time into the current period of `period` seconds, for `elapsed`
    // seconds since the counter's stamp: elapsed modulo period. A whole number of
    // periods gives 0, so the next life (or chest) is a full period away.
    static std::int64_t TimeIntoPeriod(std::int64_t elapsed, std::int64_t period);

    // The game treats notification permission as granted.
    static bool Authorized() { return true; }
    static bool CanRequestAuthorization(const std::string&) { return true; }
    // The uid of the notification that opened the app; -1 when none did.
    static std::int32_t GetLastRespondedNotificationID();

    // Title and body keys of a kind; empty for kinds that are never scheduled.
    static std::string TitleKey(std::int32_t p_id);
    static std::string BodyKey(std::int32_t p_id);
};

}  // namespace shell
