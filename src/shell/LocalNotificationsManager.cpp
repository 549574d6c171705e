/*
 * Works out when eggs, lives, chests and daily rewards are due and schedules one reminder per kind
 * with the platform's notification layer. Each TryToSchedule method turns profile times and table
 * values into a delay in seconds, and ScheduleLocalNotification turns that delay into texts, an
 * id, a stored record, an analytics event and a push. The login record holds the id and delivery
 * time by kind, which is how later calls detect or cancel an earlier reminder. Profile times are
 * compared with the server clock, delivery times with the device clock.
 */
#include "shell/LocalNotificationsManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

#include "backend/LoginData.h"
#include "data/ChestKinds.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "logging/Logger.h"
#include "platform/LocalNotificationLayer.h"
#include "shell/AnalyticsHooks.h"
#include "shell/LocKit.h"

namespace shell {
namespace {

using Service = LocalNotificationsService;

engine::Engine& CurrentEngine() { return *engine::Engine::Current(); }

// Stored delivery times are written and compared on this clock. Mixing it with ServerNow would
// shift reminders by the difference between the two.
std::int64_t DeviceNow() { return CurrentEngine().Clock().UtcNowUnixSeconds(); }

// Used against times from the profile. Just the resulting delay goes on to scheduling, so no
// server time reaches the login record.
std::int64_t ServerNow() { return data::PlayerProgressController::Instance().GetNormalizedTimestamp(); }

// Null when no login record source is wired or the source has none; callers then go without
// bookkeeping.
backend::LoginData* Record() {
    const Service::Context& context = Service::CurrentContext();
    return context.loginRecord ? context.loginRecord() : nullptr;
}

void SaveRecord() {
    const Service::Context& context = Service::CurrentContext();
    if (context.saveLoginRecord) {
        context.saveLoginRecord();
    }
}

platform::LocalNotificationLayer* Layer() { return Service::CurrentContext().layer; }

// The login record's bookkeeping: one reminder per kind.
void StoreNotification(std::int32_t kind, std::int32_t uid, const std::string& name, std::int64_t seconds) {
    // Replaces an existing entry of the same kind and saves at once. Without a login record
    // nothing is remembered, so later calls cannot recognise this reminder.
    backend::LoginData* record = Record();
    if (record == nullptr) {
        return;
    }
    if (!record->ScheduledNotifications) {
        record->ScheduledNotifications.emplace();
    }
    record->ScheduledNotifications->insert_or_assign(kind, backend::LocalNotificationInfo{uid, name, DeviceNow() + seconds});
    SaveRecord();
}

// Takes the kind's entry out of the record and returns its notification id, or 0 when there was
// nothing to forget.
std::int32_t ForgetNotification(std::int32_t kind) {
    backend::LoginData* record = Record();
    if (record == nullptr || !record->ScheduledNotifications) {
        return 0;
    }
    auto found = record->ScheduledNotifications->find(kind);
    if (found == record->ScheduledNotifications->end()) {
        return 0;
    }
    const std::int32_t uid = found->second.uid;
    record->ScheduledNotifications->erase(kind);
    SaveRecord();
    return uid;
}

std::shared_ptr<data::ProfileData> Profile() { return data::PlayerProgressController::Instance().ProfileData(); }

// Runs one scheduling attempt; a profile or table that lacks what it needs
// skips that reminder instead of stopping the rest.
template <class Work>
void Guarded(const char* what, Work work) {
    // Catches what derives from std::exception; anything else passes through. An early return
    // inside the work ends that one attempt without a warning.
    try {
        work();
    } catch (const std::exception& exception) {
        logging::Logger::Instance().Warning(std::string("LocalNotificationsManager: ") + what +
                                            " not scheduled: " + exception.what());
    }
}

}  // namespace

namespace {

// The texts are LocKit keys and keep their leading "#", without which LocKit would show the key
// itself.
struct NotificationTexts {
    LocalNotificationsId kind;
    const char* title;
    const char* body;
};

constexpr NotificationTexts k_texts[] = {
    {LocalNotificationsId::EggCanHatch, "#notifications_egg_ready_title", "#notifications_egg_ready_body"},
    {LocalNotificationsId::LivesFull, "#notifications_lives_full_title", "#notifications_lives_full_body"},
    {LocalNotificationsId::TitanLivesFull, "#notifications_titan_lives_full_title",
     "#notifications_titan_lives_full_body"},
    {LocalNotificationsId::MetalChest, "#notifications_metal_chest_ready_title",
     "#notifications_metal_chest_ready_body"},
    {LocalNotificationsId::DiamondChest, "#notifications_diamond_chest_ready_title",
     "#notifications_diamond_chest_ready_body"},
    {LocalNotificationsId::DailyRewardReady, "#notifications_daily_reward_ready_title",
     "#notifications_daily_reward_ready_body"},
    {LocalNotificationsId::DailyRewardExpiring, "#notifications_daily_reward_expiring_title",
     "#notifications_daily_reward_expiring_body"},
};

// Null for a kind without a row; the title and body keys then become empty strings and the
// reminder gets empty texts.
const NotificationTexts* TextsOf(std::int32_t kind) {
    for (const NotificationTexts& texts : k_texts) {
        if (static_cast<std::int32_t>(texts.kind) == kind) {
            return &texts;
        }
    }
    return nullptr;
}

}  // namespace

std::string LocalNotificationsManager::TitleKey(std::int32_t p_id) {
    const NotificationTexts* texts = TextsOf(p_id);
    return texts ? texts->title : std::string();
}

std::string LocalNotificationsManager::BodyKey(std::int32_t p_id) {
    const NotificationTexts* texts = TextsOf(p_id);
    return texts ? texts->body : std::string();
}

// True when the stored reminder is still ahead and comes sooner than the requested one. With the
// clock at 1000 and a request for 600 seconds, an entry due at 1300 counts, while one due at 1600
// or later does not and gets replaced. The name plays no part.
bool LocalNotificationsManager::IsScheduled(std::int32_t p_id, const std::string&, std::int64_t p_seconds) {
    const backend::LoginData* record = Record();
    if (record == nullptr || !record->ScheduledNotifications) {
        return false;
    }
    const auto found = record->ScheduledNotifications->find(p_id);
    if (found == record->ScheduledNotifications->end()) {
        return false;
    }
    const std::int64_t now = DeviceNow();
    return found->second.deliveryTime > now && found->second.deliveryTime < now + p_seconds;
}

void LocalNotificationsManager::ScheduleLocalNotification(std::int32_t p_id, const std::string& p_name,
                                                          std::int64_t p_seconds) {
    // An earlier pending reminder of this kind wins over a later request. Callers that want the
    // time recomputed must cancel first.
    if (IsScheduled(p_id, p_name, p_seconds)) {
        return;
    }
    // Cancelling comes before the delay check, so a request that is already due still clears the
    // old reminder.
    CancelLocalNotification(p_id);
    if (p_seconds < 1) {
        return;
    }
    const LocKit& texts = LocKit::Instance();
    const std::string title = TitleKey(p_id).empty() ? std::string() : texts.Get(TitleKey(p_id));
    const std::string body = BodyKey(p_id).empty() ? std::string() : texts.Get(BodyKey(p_id));
    // The id is built from the device time and the kind; the egg reminder reads the kind back out
    // of pending ids.
    const std::string uidText = Service::UidText(DeviceNow(), p_id);
    const std::int32_t uid = Service::UidFromText(uidText);
    // The stored id must be the one given to the push below, because cancelling looks it up here.
    StoreNotification(p_id, uid, p_name, p_seconds);
    // The text keeps a leading zero of the time digits that the integer loses.
    AnalyticsHooks::Notification(CurrentEngine(), uidText, LocalNotificationsIdName(p_id), "set",
                                 std::to_string(DeviceNow() + p_seconds));
    Service::ScheduleLocalPush(uid, title, body, p_seconds);
}

void LocalNotificationsManager::CancelLocalNotification(std::int32_t p_id) {
    Service::Initialization();
    // The entry is dropped even if there is no layer to cancel with. When nothing was stored, the
    // layer is asked to cancel id 0.
    const std::int32_t uid = ForgetNotification(p_id);
    platform::LocalNotificationLayer* layer = Layer();
    // The cancel event is sent just when the layer reports success, so a call that found nothing
    // is not counted.
    if (layer != nullptr && layer->Cancel(uid)) {
        AnalyticsHooks::Notification(CurrentEngine(), std::to_string(uid), LocalNotificationsIdName(p_id), "cancel",
                                     "0");
    }
}

void LocalNotificationsManager::CancelAllLocalNotifications() {
    if (backend::LoginData* record = Record()) {
        // Leaves an empty map in place of the old entries, whether or not a layer exists below.
        record->ScheduledNotifications.emplace();
        SaveRecord();
    }
    Service::Initialization();
    if (platform::LocalNotificationLayer* layer = Layer()) {
        layer->CancelAll();
    }
}

// The attempts are independent: each one catches its own standard exceptions, so missing data for
// one reminder does not hold up the next.
void LocalNotificationsManager::TryToScheduleLocalNotifications() {
    TryToScheduleEggCanHatchNotification();
    TryToScheduleLivesFullNotification();
    TryToScheduleTitanLivesFullNotification();
    TryToScheduleDailyRewardNotification();
    TryToScheduleChestNotification(static_cast<std::int32_t>(LocalNotificationsId::MetalChest));
    TryToScheduleChestNotification(static_cast<std::int32_t>(LocalNotificationsId::DiamondChest));
}

void LocalNotificationsManager::TryToScheduleEggCanHatchNotification() {
    Guarded("the egg reminder", [] {
        Service::Initialization();
        constexpr auto k_egg = static_cast<std::int32_t>(LocalNotificationsId::EggCanHatch);
        // Asks the layer itself, not the login record. An egg reminder already pending there stays
        // as it is, even if another egg would now hatch sooner.
        if (platform::LocalNotificationLayer* layer = Layer()) {
            for (const platform::LocalNotification& pending : layer->Pending()) {
                if (Service::GetLocalNotificationTypeFromUid(pending.id) == k_egg) {
                    return;
                }
            }
        }
        const std::shared_ptr<data::ProfileData> profile = Profile();
        if (!profile || !profile->Nests) {
            return;
        }
        const std::int64_t now = ServerNow();
        std::vector<std::pair<std::string, std::int64_t>> waiting;
        for (const auto& [id, nest] : *profile->Nests) {
            // A hatch time of 0 or one already reached gives nothing to wait for.
            if (nest.HatchTime != 0 && nest.HatchTime > now) {
                waiting.emplace_back(id, nest.HatchTime);
            }
        }
        if (waiting.empty()) {
            return;
        }
        // The soonest egg comes first, and equal times keep the order of the nests. With the clock
        // at 1000 and eggs due at 1600 and 1300, the reminder is set for 300 seconds.
        std::stable_sort(waiting.begin(), waiting.end(),
                         [](const auto& left, const auto& right) { return left.second < right.second; });
        ScheduleLocalNotification(k_egg, waiting.front().first, waiting.front().second - now);
    });
}

std::int64_t LocalNotificationsManager::TimeIntoPeriod(std::int64_t elapsed, std::int64_t period) {
    // Guards the modulo against a period of 0, for which the elapsed time is returned unchanged.
    return period > 0 ? elapsed % period : elapsed;
}

// Computes the seconds until the counter is full, with lifeEvery in minutes and counter.ts in
// seconds. With 2 of 5 lives, one life every 10 minutes and 1500 seconds elapsed, 2 lives are
// regained and 300 seconds of the next period have passed, so the delay is 600 * (5 - 2 - 2) - 300
// = 300 seconds.
void LocalNotificationsManager::TryToScheduleAnyLivesFullNotification(std::int32_t p_id,
                                                                      const data::GameProperty& counter,
                                                                      std::int64_t maxLives, std::int64_t lifeEvery) {
    Service::Initialization();
    // Done before the checks below, so a full counter ends up with no reminder. It also drops the
    // stored entry; otherwise an earlier one would block the later time that follows from spending
    // a life.
    CancelLocalNotification(p_id);
    const std::int64_t now = ServerNow();
    const std::int64_t elapsed = std::llabs(counter.ts - now);
    // Must come before the division by lifeEvery.
    if (lifeEvery <= 0) {
        return;
    }
    const std::int64_t period = 60 * lifeEvery;
    const std::int64_t regained = (elapsed / 60) / lifeEvery;
    if (counter.value + regained >= maxLives) {
        return;
    }
    const std::int64_t intoPeriod = TimeIntoPeriod(elapsed, period);
    ScheduleLocalNotification(p_id, "", period * (maxLives - counter.value - regained) - intoPeriod);
}

void LocalNotificationsManager::TryToScheduleLivesFullNotification() {
    Guarded("the lives reminder", [] {
        const std::shared_ptr<data::ProfileData> profile = Profile();
        if (!profile || !profile->Energy) {
            return;
        }
        // The regular maximum depends on the profile and comes from the resolver, while the titan
        // maximum below is a plain table value.
        const auto& gameplay = data::PropsData::Instance().Tables()->Gameplay;
        TryToScheduleAnyLivesFullNotification(static_cast<std::int32_t>(LocalNotificationsId::LivesFull),
                                              *profile->Energy, data::ProfileResolver::Instance().MaxLives(*profile),
                                              gameplay.GetInt("k_livesEvery"));
    });
}

void LocalNotificationsManager::TryToScheduleTitanLivesFullNotification() {
    Guarded("the titan lives reminder", [] {
        const std::shared_ptr<data::ProfileData> profile = Profile();
        if (!profile || !profile->TitanLife) {
            return;
        }
        const auto& gameplay = data::PropsData::Instance().Tables()->Gameplay;
        TryToScheduleAnyLivesFullNotification(static_cast<std::int32_t>(LocalNotificationsId::TitanLivesFull),
                                              *profile->TitanLife, gameplay.GetInt("k_maxTitanEnergy"),
                                              gameplay.GetInt("k_titanEnergyEvery"));
    });
}

void LocalNotificationsManager::TryToScheduleDailyRewardNotification() {
    Guarded("the daily reward reminders", [] {
        const std::shared_ptr<data::ProfileData> profile = Profile();
        if (!profile) {
            return;
        }
        // Without any reward progress the last reward counts as time 0. A due time that has
        // already passed gives a delay below 1, which cancels the reminder and schedules none.
        const std::int64_t last = profile->DailyRewardsProgress ? profile->DailyRewardsProgress->LastRewardTs : 0;
        const auto& gameplay = data::PropsData::Instance().Tables()->Gameplay;
        const std::int64_t now = ServerNow();
        // The table gives hours, possibly fractional. A last reward at 10000 with 1.5 hours is due
        // at 15400, so at 12000 the delay is 3400 seconds.
        const auto dueIn = [&](const char* hoursName) {
            const double hours = gameplay.GetFloat(hoursName);
            return static_cast<std::int64_t>(static_cast<double>(last) + hours * 3600.0) - now;
        };
        constexpr auto k_ready = static_cast<std::int32_t>(LocalNotificationsId::DailyRewardReady);
        constexpr auto k_expiring = static_cast<std::int32_t>(LocalNotificationsId::DailyRewardExpiring);
        // Collecting a reward moves both due times later, and the old entries would block the new
        // ones if they were not cancelled first.
        CancelLocalNotification(k_ready);
        ScheduleLocalNotification(k_ready, "dailyRewardReady", dueIn("k_dailyRewardReadyNotification"));
        CancelLocalNotification(k_expiring);
        ScheduleLocalNotification(k_expiring, "dailyRewardExpiring", dueIn("k_dailyRewardExpiringNotification"));
    });
}

void LocalNotificationsManager::TryToScheduleChestNotification(std::int32_t p_id) {
    Guarded("the chest reminder", [p_id] {
        if (platform::LocalNotificationLayer* layer = Layer(); layer && !layer->IsInitialized()) {
            layer->Initialize({});
        }
        // Any id other than DiamondChest is handled with the metal chest's timer and type.
        const bool diamond = p_id == static_cast<std::int32_t>(LocalNotificationsId::DiamondChest);
        const auto& gameplay = data::PropsData::Instance().Tables()->Gameplay;
        // The timer is in minutes: 240 becomes a period of 14400 seconds.
        const std::int64_t period =
            static_cast<std::int64_t>(gameplay.GetInt(diamond ? "k_DiamondChestTimer" : "k_MetalChestTimer")) * 60;
        if (period <= 0) {
            return;
        }
        const std::shared_ptr<data::ProfileData> profile = Profile();
        if (!profile) {
            return;
        }
        const std::int64_t now = ServerNow();
        const data::GameProperty chest = data::ProfileResolver::Instance().RefreshFreeChest(
            *profile, diamond ? data::ChestType::Diamond : data::ChestType::Metal, now);
        // The delay runs to the end of the current period. With a period of 14400 and a chest time
        // 20000 seconds away, 5600 seconds of the period have passed and 8800 remain. An exact
        // multiple gives a whole period, so the delay is at least 1.
        const std::int64_t intoPeriod = TimeIntoPeriod(std::llabs(chest.ts - now), period);
        CancelLocalNotification(p_id);
        ScheduleLocalNotification(p_id, "", period - intoPeriod);
    });
}

// Returns -1 both when there is no layer and when no notification has been responded to.
std::int32_t LocalNotificationsManager::GetLastRespondedNotificationID() {
    platform::LocalNotificationLayer* layer = Layer();
    if (layer == nullptr) {
        return -1;
    }
    return layer->LastRespondedNotificationId().value_or(-1);
}

}  // namespace shell
