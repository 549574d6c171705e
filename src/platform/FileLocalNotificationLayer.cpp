/*
 * Keeps the pending notifications in a vector and mirrors them to a JSON file through a separate
 * stored form. Cancelling writes the file itself, while scheduling changes memory only and needs a
 * later SavePending to reach the disk. Loading replaces the list in memory with what the file
 * holds. Read and write failures are logged as warnings and do not throw from here.
 */
#include "platform/FileLocalNotificationLayer.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "json/Json.h"
#include "logging/Logger.h"

namespace platform {
namespace {

// The stored form of one pending notification.
struct StoredNotification {
    std::int32_t id = 0;
    std::string title;
    std::string body;
    std::string smallIcon;
    std::string largeIcon;
    std::int64_t deliveryTime = 0;

    // Ties each JSON key to its field for both reading and writing; renaming a key here means that
    // entries already on disk no longer match it.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("id", &StoredNotification::id),
            json::Member("title", &StoredNotification::title),
            json::Member("body", &StoredNotification::body),
            json::Member("smallIcon", &StoredNotification::smallIcon),
            json::Member("largeIcon", &StoredNotification::largeIcon),
            json::Member("deliveryTime", &StoredNotification::deliveryTime),
        };
    }
};

}  // namespace

FileLocalNotificationLayer::FileLocalNotificationLayer(const std::filesystem::path& dataFolder)
    : m_path(dataFolder / k_fileName) {}

// Only the first call counts: later ones return early and leave the first set of channels in
// place.
void FileLocalNotificationLayer::Initialize(const std::vector<NotificationChannel>& channels) {
    if (m_initialized) {
        return;
    }
    m_initialized = true;
    m_channels = channels;
}

// Ids stay unique in the list: scheduling an id that is already pending overwrites that entry in
// its old position, and a new id goes to the end.
void FileLocalNotificationLayer::Schedule(const LocalNotification& notification) {
    auto same = std::find_if(m_pending.begin(), m_pending.end(),
                             [&](const LocalNotification& pending) { return pending.id == notification.id; });
    if (same != m_pending.end()) {
        *same = notification;
    } else {
        m_pending.push_back(notification);
    }
}

bool FileLocalNotificationLayer::Cancel(std::int32_t id) {
    auto removed = std::remove_if(m_pending.begin(), m_pending.end(),
                                  [&](const LocalNotification& pending) { return pending.id == id; });
    // remove_if returns the end when no entry has this id; the file is then not rewritten and the
    // caller gets false.
    if (removed == m_pending.end()) {
        return false;
    }
    m_pending.erase(removed, m_pending.end());
    SavePending();
    return true;
}

void FileLocalNotificationLayer::CancelAll() {
    m_pending.clear();
    SavePending();
}

// Clears the list before reading, so entries scheduled but not saved are dropped, and every early
// return below leaves it empty.
void FileLocalNotificationLayer::LoadPending() {
    m_pending.clear();
    files::FileReadResult file = files::AtomicFile::Read(m_path, k_maxFileBytes);
    // A missing or zero-length file is a normal empty list and gives no warning; an empty text
    // would otherwise reach the JSON reader.
    if (file.error == files::FileError::NotFound || (file.Ok() && file.bytes.empty())) {
        return;
    }
    if (!file.Ok()) {
        logging::Logger::Instance().Warning("Pending notifications not read: " + file.message);
        return;
    }
    std::vector<StoredNotification> stored;
    json::Result read = json::Read(file.bytes, stored);
    if (!read) {
        logging::Logger::Instance().Warning("Pending notifications not read: " + m_path.string() + ": " +
                                            read.Message());
        return;
    }
    for (StoredNotification& entry : stored) {
        // The values are matched by position, so their order must follow the fields of
        // LocalNotification; the strings are moved because the stored entries are not used again.
        m_pending.push_back({entry.id, std::move(entry.title), std::move(entry.body), std::move(entry.smallIcon),
                             std::move(entry.largeIcon), entry.deliveryTime});
    }
}

bool FileLocalNotificationLayer::SavePending() {
    std::vector<StoredNotification> stored;
    stored.reserve(m_pending.size());
    for (const LocalNotification& pending : m_pending) {
        // Copies the strings, since m_pending stays in use after the save; the order must follow
        // the fields of StoredNotification.
        stored.push_back({pending.id, pending.title, pending.body, pending.smallIcon, pending.largeIcon,
                          pending.deliveryTime});
    }
    // A reminder list lost to a power cut costs the player nothing (a damaged file reads
    // as empty), so it is not worth two syncs at every change.
    files::FileWriteResult written =
        files::AtomicFile::Write(m_path, json::Write(stored), {}, files::Durability::Unsynced);
    if (!written.Ok()) {
        logging::Logger::Instance().Warning("Pending notifications not stored: " + written.message);
        return false;
    }
    return true;
}

}  // namespace platform
