#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A channel the device groups notifications under (some devices show them as
// separate switches in their settings).
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    bool showsBadge = false;
    bool vibrates = false;
    bool lights = false;
    bool highPriority = false;
    std::string style;    // "popup"
    std::string privacy;  // "public"
    std::vector<std::int64_t> vibrationPattern;

    bool operator==(const NotificationChannel&) const = default;
};

// One notification handed to the device.
struct LocalNotification {
    std::int32_t id = 0;
    std::string title;
    std::string body;
    std::string smallIcon;
    std::string largeIcon;
    // When the device shows it, Unix seconds.
    std::int64_t deliveryTime = 0;

    bool operator==(const LocalNotification&) const = default;
};

// The device's local-notification facility. The layer keeps its own list of
// pending notifications across restarts: LoadPending reads it back from the
// layer's store, SavePending writes it. Main thread only.
class LocalNotificationLayer {
public:
    virtual ~LocalNotificationLayer() = default;

    virtual bool IsInitialized() const = 0;
    // Registers the channels (possibly none); later calls add nothing.
    virtual void Initialize(const std::vector<NotificationChannel>& channels) = 0;

    // A notification with the id of a pending one replaces it.
    virtual void Schedule(const LocalNotification& notification) = 0;
    // True when a pending notification with that id was cancelled.
    virtual bool Cancel(std::int32_t id) = 0;
    virtual void CancelAll() = 0;

    // Pending notifications, in the order they were scheduled.
    virtual std::vector<LocalNotification> Pending() const = 0;
    virtual void LoadPending() = 0;
    // False (logged) when the list could not be stored; it still holds for this run.
    virtual bool SavePending() = 0;

    // The id of the notification whose tap opened the app, when one did.
    virtual std::optional<std::int32_t> LastRespondedNotificationId() const = 0;
};

}  // namespace platform
