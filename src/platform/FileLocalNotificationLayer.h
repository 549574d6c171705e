#pragma once

#include <filesystem>
#include <string_view>

#include "files/AtomicFile.h"
#include "platform/LocalNotificationLayer.h"

namespace platform {

// The default notification layer on a machine without a notification service:
// nothing is shown, but the pending list is kept as JSON in
// "localNotifications.json" in the data folder, written atomically, so that it
// survives restarts as a device's would.
class FileLocalNotificationLayer final : public LocalNotificationLayer {
public:
    static constexpr std::string_view k_fileName = "localNotifications.json";
    // The list holds at most a few dozen short entries.
    static constexpr std::size_t k_maxFileBytes = 1u << 20;

    explicit FileLocalNotificationLayer(const std::filesystem::path& dataFolder);

    bool IsInitialized() const override { return m_initialized; }
    void Initialize(const std::vector<NotificationChannel>& channels) override;
    void Schedule(const LocalNotification& notification) override;
    bool Cancel(std::int32_t id) override;
    void CancelAll() override;
    std::vector<LocalNotification> Pending() const override { return m_pending; }
    // A missing file is an empty list; an unreadable or undecodable one is
    // logged and read as empty, so one bad file never stops the game.
    void LoadPending() override;
    bool SavePending() override;
    std::optional<std::int32_t> LastRespondedNotificationId() const override { return std::nullopt; }

    const std::filesystem::path& Path() const { return m_path; }
    const std::vector<NotificationChannel>& Channels() const { return m_channels; }

private:
    std::filesystem::path m_path;
    bool m_initialized = false;
    std::vector<NotificationChannel> m_channels;
    std::vector<LocalNotification> m_pending;
};

}  // namespace platform
