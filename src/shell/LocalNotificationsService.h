#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace backend {
struct LoginData;
}
namespace engine {
class Engine;
}
namespace platform {
class LocalNotificationLayer;
}

namespace shell {

// The kinds of local notification; only 7 to 13 are ever scheduled.
enum class LocalNotificationsId : std::int32_t {
    DailyBonus = 1,
    HourlyBonus = 2,
    Retention_D3 = 3,
    Retention_D7 = 4,
    Retention_D14 = 5,
    Retention_D28 = 6,
    EggCanHatch = 7,
    LivesFull = 8,
    TitanLivesFull = 9,
    MetalChest = 10,
    DiamondChest = 11,
    DailyRewardReady = 12,
    DailyRewardExpiring = 13,
};

// "EggCanHatch" ...; the decimal number for a value that is no kind.
std::string LocalNotificationsIdName(std::int32_t kind);

// The thin layer over the device's notification layer, and the wiring the
// notification code needs (one set per engine): the layer, and the login record
// whose `ScheduledNotifications` keeps one reminder per kind (the record and
// its saving belong to the login handler, which installs them).
class LocalNotificationsService {
public:
    struct Context {
        platform::LocalNotificationLayer* layer = nullptr;
        // The process-wide login record; null while there is none.
        std::function<backend::LoginData*()> loginRecord;
        // Writes the login record to its file.
        std::function<void()> saveLoginRecord;
    };
    static Context& ContextOf(engine::Engine& engine);
    // The current engine's context.
    static Context& CurrentContext();

    static constexpr std::string_view k_channelId = "id_channel";
    static constexpr std::string_view k_smallIcon = "icon_small_en";
    static constexpr std::string_view k_largeIcon = "icon_large_en";

    // Registers the one channel unless the layer is initialised already.
    static void Initialization();
    // Delivers at now + pSecondsFromNow (device clock), around a reload and a
    // store of the layer's pending list.
    static void ScheduleLocalPush(std::int32_t pNotificationId, const std::string& pTitle,
                                  const std::string& pBodyMessage, std::int64_t pSecondsFromNow);
    // The kind of a uid: the kind under which the login record keeps that uid,
    // else the digits after the first six (0 with six digits or fewer). The
    // record comes first because a uid whose time digits began with 0 lost that
    // digit as an integer, and its digits then name the wrong kind.
    static std::int32_t GetLocalNotificationTypeFromUid(std::int32_t pId);
    // The digit rule alone.
    static std::int32_t KindFromUidDigits(std::int32_t pId);
    // The six last digits of the Unix time followed by the kind, as text and as
    // the integer it reads as (0 when it does not fit).
    static std::string UidText(std::int64_t unixSeconds, std::int32_t kind);
    static std::int32_t UidFromText(const std::string& text);
};

}  // namespace shell
