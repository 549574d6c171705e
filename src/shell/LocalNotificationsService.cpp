/*
 * Passes reminders to the device's notification layer and converts between a reminder's uid and
 * its kind. The layer and the way to the login record come from the current engine's context, so
 * scheduling or looking up a uid in the record throws when there is no engine. Scheduling
 * registers the channel first, then reloads the layer's pending list, adds the notification and
 * stores the list. A uid is built as text from time digits and a kind, then read as an integer;
 * going back, the login record is asked before the digits.
 */
#include "shell/LocalNotificationsService.h"

#include <charconv>
#include <stdexcept>

#include "backend/LoginData.h"
#include "engine/Engine.h"
#include "logging/Logger.h"
#include "platform/LocalNotificationLayer.h"

namespace shell {

std::string LocalNotificationsIdName(std::int32_t kind) {
    switch (static_cast<LocalNotificationsId>(kind)) {
        case LocalNotificationsId::DailyBonus: return "DailyBonus";
        case LocalNotificationsId::HourlyBonus: return "HourlyBonus";
        case LocalNotificationsId::Retention_D3: return "Retention_D3";
        case LocalNotificationsId::Retention_D7: return "Retention_D7";
        case LocalNotificationsId::Retention_D14: return "Retention_D14";
        case LocalNotificationsId::Retention_D28: return "Retention_D28";
        case LocalNotificationsId::EggCanHatch: return "EggCanHatch";
        case LocalNotificationsId::LivesFull: return "LivesFull";
        case LocalNotificationsId::TitanLivesFull: return "TitanLivesFull";
        case LocalNotificationsId::MetalChest: return "MetalChest";
        case LocalNotificationsId::DiamondChest: return "DiamondChest";
        case LocalNotificationsId::DailyRewardReady: return "DailyRewardReady";
        case LocalNotificationsId::DailyRewardExpiring: return "DailyRewardExpiring";
    }
    // The switch has no default, so a value outside the enum drops out of it and comes back as its
    // number: 99 gives "99".
    return std::to_string(kind);
}

LocalNotificationsService::Context& LocalNotificationsService::ContextOf(engine::Engine& engine) {
    return engine.Services().Get<Context>();
}

LocalNotificationsService::Context& LocalNotificationsService::CurrentContext() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) {
        throw std::logic_error("LocalNotificationsService: no engine");
    }
    return ContextOf(*engine);
}

void LocalNotificationsService::Initialization() {
    platform::LocalNotificationLayer* layer = CurrentContext().layer;
    if (layer == nullptr || layer->IsInitialized()) {
        return;
    }
    platform::NotificationChannel channel;
    channel.id = std::string(k_channelId);
    channel.name = "Default channel";
    channel.description = "This is a channel";
    channel.showsBadge = true;
    channel.vibrates = true;
    channel.lights = false;
    channel.highPriority = false;
    channel.style = "popup";
    channel.privacy = "public";
    layer->Initialize({channel});
}

void LocalNotificationsService::ScheduleLocalPush(std::int32_t pNotificationId, const std::string& pTitle,
                                                  const std::string& pBodyMessage, std::int64_t pSecondsFromNow) {
    // Run on each call, so the channel is registered before the first notification without a
    // separate set-up call; once the layer is initialised it returns early.
    Initialization();
    platform::LocalNotificationLayer* layer = CurrentContext().layer;
    if (layer == nullptr) {
        logging::Logger::Instance().Warning("LocalNotificationsService: no notification layer; " +
                                            std::to_string(pNotificationId) + " is not scheduled");
        return;
    }
    platform::LocalNotification notification;
    notification.id = pNotificationId;
    notification.title = pTitle;
    notification.body = pBodyMessage;
    notification.smallIcon = std::string(k_smallIcon);
    notification.largeIcon = std::string(k_largeIcon);
    // Current() is not null here, because CurrentContext() above would have thrown. The layer gets
    // an absolute time: at 1700000000 with a delay of 3600 it is 1700003600.
    notification.deliveryTime = engine::Engine::Current()->Clock().UtcNowUnixSeconds() + pSecondsFromNow;
    layer->LoadPending();
    layer->Schedule(notification);
    layer->SavePending();
}

std::int32_t LocalNotificationsService::KindFromUidDigits(std::int32_t pId) {
    const std::string digits = std::to_string(pId);
    // Uid 12345610 has the text "12345610", and what follows the first six characters is "10", a
    // metal chest. "123456" has nothing left for a kind and gives 0.
    if (digits.size() <= 6) {
        return 0;
    }
    return UidFromText(digits.substr(6));
}

std::int32_t LocalNotificationsService::GetLocalNotificationTypeFromUid(std::int32_t pId) {
    const Context& context = CurrentContext();
    // Three things may be absent, tested in this order: the function itself (calling an empty
    // std::function throws), the record it returns, and the record's table.
    if (const backend::LoginData* record = context.loginRecord ? context.loginRecord() : nullptr;
        record != nullptr && record->ScheduledNotifications) {
        for (const auto& [kind, info] : *record->ScheduledNotifications) {
            if (info.uid == pId) {
                return kind;
            }
        }
    }
    // Reached for a uid the record does not hold. Here a lost leading zero does harm: time digits
    // 012345 with kind 10 become 1234510, whose seventh digit gives kind 0.
    return KindFromUidDigits(pId);
}

std::string LocalNotificationsService::UidText(std::int64_t unixSeconds, std::int32_t kind) {
    std::string time = std::to_string(unixSeconds);
    // 1700012345 is cut to "012345", and kind 10 makes it "01234510". A time of six digits or
    // fewer is kept whole, without padding.
    if (time.size() > 6) {
        time = time.substr(time.size() - 6);
    }
    return time + std::to_string(kind);
}

std::int32_t LocalNotificationsService::UidFromText(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not part of the number, so the end is
    // compared as well: "12a" gives 0, not 12. Empty text and a value too large for 32 bits give 0
    // through the error code.
    if (error != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    return value;
}

}  // namespace shell
