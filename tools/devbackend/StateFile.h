#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace devbackend {

class AccountStore;
class ProfileStore;

// The development backend's accounts and profiles kept in one JSON file, so a
// game started again on the same data folder goes on with the same account:
//   {"version":1,"nextUser":N,"accounts":[{"userId",...}],"profiles":{"<user id>":{...}}}
// The file holds the accounts' passwords and tokens, the local backend's own
// secrets on the developer's machine, so it is owner-only (0600), as is any
// folder made for it (0700). Every write goes to "<name>.tmp" beside it, is
// synced and renamed over the file, so a crash leaves the old state or the new
// one, never a mix. PINs waiting and provider tokens are not kept.
//
// Safe to call from any thread; saves are serialised, and each one writes the
// stores as they are when it runs, so the last save always holds every change.
class StateFile {
public:
    static constexpr int k_version = 1;
    static constexpr std::uintmax_t k_maxBytes = 64u << 20;
    // Where an unreadable state file is moved before the backend starts fresh,
    // so the next save does not destroy what a developer may want to look at.
    static constexpr std::string_view k_unreadableSuffix = ".unreadable";

    // Both stores must outlive this object.
    StateFile(std::filesystem::path path, AccountStore& accounts, ProfileStore& profiles);

    // Fills both stores from the file, replacing what they held. A missing file
    // leaves them as they are (a fresh backend); a file that cannot be read or
    // parsed, or holds inconsistent state, is logged, moved aside and leaves
    // them as they are too. Never throws.
    void Load();
    // Writes both stores to the file; a failure is logged and answered as a text
    // (empty on success). The stores are left as they are either way.
    std::string Save();

    const std::filesystem::path& Path() const { return m_path; }

private:
    void SetAside(const std::string& reason) const;

    std::filesystem::path m_path;
    AccountStore& m_accounts;
    ProfileStore& m_profiles;
    std::mutex m_saveMutex;
};

}  // namespace devbackend
