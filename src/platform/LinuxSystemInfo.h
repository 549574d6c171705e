#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/SystemInfo.h"

namespace engine {
class Engine;
}

namespace platform {

struct Settings;

// Values that replace what the machine reports, so that tests and local play see
// a fixed device. Each one set wins over the machine and over the settings.
struct SystemInfoOverrides {
    std::optional<std::string> deviceUniqueIdentifier;
    std::optional<std::string> deviceName;
    std::optional<std::string> deviceModel;
    std::optional<std::string> operatingSystem;
    std::optional<SystemLanguage> language;
    std::optional<std::int32_t> screenWidth;
    std::optional<std::int32_t> screenHeight;
    std::optional<NetworkReachability> reachability;
    std::optional<std::string> applicationIdentifier;
    std::optional<std::string> applicationVersion;
    // A fixed offset from UTC in seconds, whatever the date.
    std::optional<std::int32_t> utcOffsetSeconds;
};

// The desktop's system information, read from the usual Linux files:
//   device id      /etc/machine-id (or /var/lib/dbus/machine-id), never sent as it
//                  stands: the id is an HMAC-SHA-256 of the application id keyed by
//                  it, so it stays stable per machine and application without
//                  exposing the machine's own id (32 hex digits; empty without one)
//   device name    /proc/sys/kernel/hostname
//   model          /sys/class/dmi/id/product_name, else /proc/device-tree/model
//   OS             PRETTY_NAME of /etc/os-release and the kernel release
//   language       the settings' "language", else LC_ALL, LC_MESSAGES, LANG
//   screen         the engine's screen
//   reachability   /sys/class/net: an interface up other than loopback; "ww..." and
//                  "rmnet..." interfaces are mobile data, every other one a local network
//   application    the settings' "applicationId" and "applicationVersion"
//   time zone      the C library's local time (TZ, else /etc/localtime)
class LinuxSystemInfo final : public SystemInfo {
public:
    struct Sources {
        // Where "/etc", "/proc" and "/sys" are looked up (tests lay out a fake tree).
        std::filesystem::path root = "/";
        // An environment variable's value; empty reads the process environment.
        std::function<std::optional<std::string>(const std::string& name)> environment;
        // The screen's owner; null gives a screen of 0 x 0.
        engine::Engine* engine = nullptr;
    };

    LinuxSystemInfo(const Settings& settings, SystemInfoOverrides overrides, Sources sources);
    explicit LinuxSystemInfo(const Settings& settings, engine::Engine* engine = nullptr);

    std::string DeviceUniqueIdentifier() const override;
    std::string DeviceName() const override;
    std::string DeviceModel() const override;
    std::string OperatingSystem() const override;
    SystemLanguage Language() const override;
    std::int32_t ScreenWidth() const override;
    std::int32_t ScreenHeight() const override;
    NetworkReachability InternetReachability() const override;
    std::string ApplicationIdentifier() const override;
    std::string ApplicationVersion() const override;
    std::int32_t UtcOffsetSeconds(std::int64_t unixSeconds) const override;

private:
    std::optional<std::string> ReadFirstLine(const std::filesystem::path& relative) const;
    std::optional<std::string> Environment(const std::string& name) const;

    SystemInfoOverrides m_overrides;
    Sources m_sources;
    std::string m_settingsLanguage;
    std::string m_applicationId;
    std::string m_applicationVersion;
};

}  // namespace platform
