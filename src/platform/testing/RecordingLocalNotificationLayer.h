/*
 * Imitates a notification layer with two lists: the pending one, which Schedule and the cancel
 * calls change, and the stored one, which only SavePending and AddPending write. LoadPending
 * copies stored over pending, so changes not saved before it are lost. Call records and counters
 * are kept apart from both lists and never shrink.
 */
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/LocalNotificationLayer.h"

namespace platform {

// Test double: keeps the pending list in memory and records every call. The
// "store" is a second list, so tests see what LoadPending and SavePending move.
class RecordingLocalNotificationLayer final : public LocalNotificationLayer {
public:
    bool IsInitialized() const override { return m_initialized; }
    // Only the first call sets the channels; later ones are counted but their channels are
    // ignored.
    void Initialize(const std::vector<NotificationChannel>& channels) override {
        ++m_initializeCalls;
        if (!m_initialized) {
            m_initialized = true;
            m_channels = channels;
        }
    }
    void Schedule(const LocalNotification& notification) override {
        m_scheduled.push_back(notification);
        // Keeps one pending entry per id: scheduling id 7 twice leaves the second notification
        // alone in Pending, at the end, while Scheduled holds both.
        std::erase_if(m_pending, [&](const LocalNotification& pending) { return pending.id == notification.id; });
        m_pending.push_back(notification);
    }
    // The id is recorded even when nothing pending matches; the result tells whether something was
    // removed.
    bool Cancel(std::int32_t id) override {
        m_cancelled.push_back(id);
        return std::erase_if(m_pending, [&](const LocalNotification& pending) { return pending.id == id; }) > 0;
    }
    // Leaves the stored list as it was, so a LoadPending without a SavePending first brings the
    // notifications back.
    void CancelAll() override {
        ++m_cancelAllCalls;
        m_pending.clear();
    }
    std::vector<LocalNotification> Pending() const override { return m_pending; }
    void LoadPending() override {
        ++m_loadCalls;
        m_pending = m_stored;
    }
    bool SavePending() override {
        ++m_saveCalls;
        m_stored = m_pending;
        return true;
    }
    std::optional<std::int32_t> LastRespondedNotificationId() const override { return m_lastResponded; }

    // --- scripting and inspection ---
    void SetLastRespondedNotificationId(std::optional<std::int32_t> id) { m_lastResponded = id; }
    // Puts a notification straight into the pending list and the store.
    void AddPending(const LocalNotification& notification) {
        // Goes into both lists so that a later LoadPending keeps it. It bypasses Schedule, so
        // Scheduled does not show it and an entry with the same id is not replaced.
        m_pending.push_back(notification);
        m_stored.push_back(notification);
    }
    const std::vector<NotificationChannel>& Channels() const { return m_channels; }
    const std::vector<LocalNotification>& Scheduled() const { return m_scheduled; }
    const std::vector<std::int32_t>& Cancelled() const { return m_cancelled; }
    int InitializeCalls() const { return m_initializeCalls; }
    int CancelAllCalls() const { return m_cancelAllCalls; }
    int LoadCalls() const { return m_loadCalls; }
    int SaveCalls() const { return m_saveCalls; }

private:
    bool m_initialized = false;
    std::vector<NotificationChannel> m_channels;
    std::vector<LocalNotification> m_pending;
    std::vector<LocalNotification> m_stored;
    std::vector<LocalNotification> m_scheduled;
    std::vector<std::int32_t> m_cancelled;
    std::optional<std::int32_t> m_lastResponded;
    int m_initializeCalls = 0;
    int m_cancelAllCalls = 0;
    int m_loadCalls = 0;
    int m_saveCalls = 0;
};

}  // namespace platform
