#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Event.h"

namespace platform {

// The analytics and push-messaging SDK.
class AnalyticsSdk {
public:
    // What the dependency check found; only Available lets the SDK run.
    enum class DependencyStatus : std::int32_t {
        Available,
        UnavailableDisabled,
        UnavailableInvalid,
        UnavailableMissing,
        UnavailablePermission,
        UnavailableUpdating,
        UnavailableUpdaterequired,
        UnavailableOther,
    };
    using DependencyCheckDone = std::function<void(DependencyStatus status)>;

    virtual ~AnalyticsSdk() = default;

    // Checks (and where it can, fixes) what the SDK needs on the device. `done` runs
    // exactly once, on a worker thread of the SDK (or inside this call): callers move
    // its result to the main loop themselves.
    virtual void CheckAndFixDependenciesAsync(DependencyCheckDone done) = 0;
    // One analytics event with one named text parameter. Only once the check passed.
    virtual void LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) = 0;

    static std::string_view StatusName(DependencyStatus status);

    // The SDK's standard parameter names and event names used by the game.
    static constexpr std::string_view k_eventSelectContent = "select_content";
    static constexpr std::string_view k_parameterItemName = "item_name";

    // Raised on the main loop: a new push registration token / a push message's sender.
    engine::Event<const std::string&> OnTokenReceived;
    engine::Event<const std::string&> OnMessageReceived;
};

}  // namespace platform
