#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "data/ProfileData.h"

namespace devbackend {

// Each account's stored profile, the one the command route runs commands on.
// Every method may be called from any thread. After every Put the change
// listener runs, outside the store's lock (so it may read the store).
class ProfileStore {
public:
    void Put(const std::string& userId, data::ProfileData profile);
    // A copy; none for an account that has no profile yet.
    std::optional<data::ProfileData> Get(const std::string& userId) const;

    // Every stored profile by user id, to be kept across a restart.
    std::map<std::string, data::ProfileData> All() const;
    // Replaces every profile; the listener does not run (the profiles came from
    // where it would write them).
    void Restore(std::map<std::string, data::ProfileData> profiles);
    // Runs after every change to a profile; empty: none.
    void SetChangeListener(std::function<void()> listener);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, data::ProfileData> m_profiles;
    std::function<void()> m_changeListener;
};

}  // namespace devbackend
