/*
 * Keeps one profile per user id in a map, with a single mutex for the map and the listener. Reads
 * hand out copies, so an account changes only when a whole profile is put back.
 */
#include "devbackend/ProfileStore.h"

namespace devbackend {

void ProfileStore::Put(const std::string& userId, data::ProfileData profile) {
    std::function<void()> listener;
    {
        std::lock_guard lock(m_mutex);
        m_profiles.insert_or_assign(userId, std::move(profile));
        // Copied under the lock and called after it: the mutex is not recursive, so a listener
        // that reads the store would otherwise deadlock.
        listener = m_changeListener;
    }
    if (listener) {
        listener();
    }
}

std::optional<data::ProfileData> ProfileStore::Get(const std::string& userId) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_profiles.find(userId);
    if (found == m_profiles.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::map<std::string, data::ProfileData> ProfileStore::All() const {
    std::lock_guard lock(m_mutex);
    return m_profiles;
}

void ProfileStore::Restore(std::map<std::string, data::ProfileData> profiles) {
    std::lock_guard lock(m_mutex);
    m_profiles = std::move(profiles);
}

void ProfileStore::SetChangeListener(std::function<void()> listener) {
    std::lock_guard lock(m_mutex);
    m_changeListener = std::move(listener);
}

}  // namespace devbackend
