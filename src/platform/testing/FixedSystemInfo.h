#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/SystemInfo.h"

namespace platform {

// System information that answers whatever the test put in its fields, read at each call.
class FixedSystemInfo final : public SystemInfo {
public:
    std::string deviceUniqueIdentifier = "device-1";
    std::string deviceName = "Test Phone";
    std::string deviceModel = "Model X";
    std::string operatingSystem = "Android OS 13 / API-33";
    SystemLanguage language = SystemLanguage::English;
    std::int32_t screenWidth = 1080;
    std::int32_t screenHeight = 1920;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string applicationIdentifier = "com.karvo.game";
    std::string applicationVersion = "1.2.3";
    // The time zone: a fixed offset in seconds, or, when set, the offset at each instant
    // (a zone with daylight saving time).
    std::int32_t utcOffsetSeconds = 0;
    std::function<std::int32_t(std::int64_t unixSeconds)> utcOffsetAt;

    std::string DeviceUniqueIdentifier() const override { return deviceUniqueIdentifier; }
    std::string DeviceName() const override { return deviceName; }
    std::string DeviceModel() const override { return deviceModel; }
    std::string OperatingSystem() const override { return operatingSystem; }
    SystemLanguage Language() const override { return language; }
    std::int32_t ScreenWidth() const override { return screenWidth; }
    std::int32_t ScreenHeight() const override { return screenHeight; }
    NetworkReachability InternetReachability() const override { return reachability; }
    std::string ApplicationIdentifier() const override { return applicationIdentifier; }
    std::string ApplicationVersion() const override { return applicationVersion; }
    std::int32_t UtcOffsetSeconds(std::int64_t unixSeconds) const override {
        return utcOffsetAt ? utcOffsetAt(unixSeconds) : utcOffsetSeconds;
    }
};

}  // namespace platform
