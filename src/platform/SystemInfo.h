#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "json/DateTime.h"

namespace engine {
class Engine;
}

namespace platform {

// The device's system language, by the English names the analytics records carry.
enum class SystemLanguage : std::int32_t {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Unknown,
};

// How the device reaches the internet right now.
enum class NetworkReachability : std::int32_t {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

// "German", "ChineseSimplified", ... "Unknown".
std::string_view SystemLanguageName(SystemLanguage language);
std::string_view NetworkReachabilityName(NetworkReachability reachability);
// A language tag or POSIX locale ("de", "pt_BR.UTF-8", "zh-Hant-TW", "sr@latin") to the
// language; Chinese splits into Simplified (CN, SG, Hans) and Traditional (TW, HK, MO,
// Hant). "C", "POSIX", empty and unknown codes give Unknown.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

// What the device says about itself. Every answer is read at the moment of the call:
// the screen can rotate and the network can change between two calls.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    // Stable for this device and application; never a raw hardware serial.
    virtual std::string DeviceUniqueIdentifier() const = 0;
    virtual std::string DeviceName() const = 0;
    virtual std::string DeviceModel() const = 0;
    virtual std::string OperatingSystem() const = 0;
    virtual SystemLanguage Language() const = 0;
    // Pixels.
    virtual std::int32_t ScreenWidth() const = 0;
    virtual std::int32_t ScreenHeight() const = 0;
    virtual NetworkReachability InternetReachability() const = 0;
    // The package name, such as "com.maker.game".
    virtual std::string ApplicationIdentifier() const = 0;
    virtual std::string ApplicationVersion() const = 0;
    // The device's time zone: its offset from UTC in seconds at the instant `unixSeconds`,
    // daylight saving time included; east of Greenwich is positive (Madrid: 3600 in
    // winter, 7200 in summer).
    virtual std::int32_t UtcOffsetSeconds(std::int64_t unixSeconds) const = 0;
};

// The system information the screens of one engine read, such as the time zone of the
// offer and quest dates. The app installs the device's; tests install a fixed one.
// With none installed the device counts as being on UTC.
struct SystemInfoSlot {
    std::shared_ptr<const SystemInfo> info;

    static SystemInfoSlot& Of(engine::Engine& engine);
};

// A date of the game tables or the backend: "yyyy-MM-dd" alone (its midnight, no zone),
// or any form json::DateTime::Parse reads ("yyyy-MM-ddTHH:mm:ss", a fraction, then "Z",
// an offset or nothing). Nothing for any other text.
std::optional<json::DateTime> ParseDate(std::string_view text);

// The Unix seconds of a time: one that names its zone ("Z" or an offset) by that zone,
// one without a zone as a wall-clock reading in the device's zone. Around a daylight-saving
// change a reading that the clock skips counts with the offset before the change, and one
// that it shows twice as its second showing. A null device counts as UTC.
std::int64_t DeviceUnixSeconds(const json::DateTime& time, const SystemInfo* device);

}  // namespace platform
