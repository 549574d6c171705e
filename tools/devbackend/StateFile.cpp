/*
 * Moves the account and profile stores to and from one JSON document, with StoredState as the
 * shape in between. Load reads, parses and checks the whole file before it touches either store,
 * so a refused file changes neither; every refusal goes through SetAside, which moves the file out
 * of the way. Save copies both stores, writes them as one document through AtomicFile and returns
 * the error text.
 */
#include "devbackend/StateFile.h"

#include <cstdio>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "data/ProfileData.h"
#include "devbackend/AccountStore.h"
#include "devbackend/ProfileStore.h"
#include "files/AtomicFile.h"
#include "json/Json.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

// The file's form; the records' own declarations give the members inside.
struct StoredState {
    // Starts at 0, which Inconsistency refuses, so a version that was never filled in does not
    // pass for the current one.
    int version = 0;
    std::uint64_t nextUser = 1;
    std::vector<Account> accounts;
    json::OrderedMap<std::string, data::ProfileData> profiles;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("version", &StoredState::version),
                          json::Member("nextUser", &StoredState::nextUser),
                          json::Member("accounts", &StoredState::accounts),
                          json::Member("profiles", &StoredState::profiles)};
    }
};

std::string Reason(std::string_view what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Empty when the state can be restored as it stands.
std::string Inconsistency(const StoredState& state) {
    if (state.version != StateFile::k_version) {
        return "its version is " + std::to_string(state.version) + ", not " + std::to_string(StateFile::k_version);
    }
    std::set<std::string> userIds;
    for (const Account& account : state.accounts) {
        if (account.userId.empty() || account.email.empty()) {
            return "an account has no user id or no address";
        }
        // `second` is false when the id is already in the set: with the ids "1", "2", "1" the
        // third account is refused.
        if (!userIds.insert(account.userId).second) {
            return "two accounts share the user id " + account.userId;
        }
    }
    // Only the key is checked: a profile whose user id belongs to no account still loads.
    for (const auto& [userId, profile] : state.profiles) {
        if (userId.empty()) {
            return "a profile has no user id";
        }
    }
    return {};
}

}  // namespace

StateFile::StateFile(std::filesystem::path path, AccountStore& accounts, ProfileStore& profiles)
    : m_path(std::move(path)), m_accounts(accounts), m_profiles(profiles) {}

void StateFile::Load() {
    const files::FileReadResult file = files::AtomicFile::Read(m_path, k_maxBytes);
    if (!file.Ok()) {
        // A first run has no file, so nothing is moved aside and the log line is only
        // informational.
        if (file.error == files::FileError::NotFound) {
            logging::Logger::Instance().Info("devbackend: no state at " + m_path.string() + ", starting fresh");
        } else {
            SetAside(file.message);
        }
        return;
    }
    StoredState state;
    if (const json::Result read = json::Read(file.bytes, state); !read) {
        SetAside(m_path.string() + " is not a state file: " + read.Message());
        return;
    }
    if (const std::string inconsistency = Inconsistency(state); !inconsistency.empty()) {
        SetAside(m_path.string() + " cannot be used: " + inconsistency);
        return;
    }
    std::map<std::string, data::ProfileData> profiles;
    for (auto& [userId, profile] : state.profiles) {
        profiles.insert_or_assign(userId, std::move(profile));
    }
    m_accounts.Restore({std::move(state.accounts), state.nextUser});
    m_profiles.Restore(std::move(profiles));
}

std::string StateFile::Save() {
    // Held from the copying to the end of the write: with two saves at once, an older copy could
    // otherwise be written after a newer one and undo it.
    std::lock_guard lock(m_saveMutex);
    AccountState accounts = m_accounts.State();
    StoredState state;
    state.version = k_version;
    state.nextUser = accounts.nextUser;
    state.accounts = std::move(accounts.accounts);
    for (auto& [userId, profile] : m_profiles.All()) {
        state.profiles.insert_or_assign(userId, std::move(profile));
    }
    std::string error = files::AtomicFile::Write(m_path, json::Write(state)).message;
    if (!error.empty()) {
        logging::Logger::Instance().Warning("devbackend: the state was not saved: " + error);
    }
    return error;
}

void StateFile::SetAside(const std::string& reason) const {
    std::filesystem::path aside = m_path;
    // += appends to the name without a separator, so "state.json" becomes "state.json.unreadable".
    aside += k_unreadableSuffix;
    std::string outcome = "kept as " + aside.string();
    // rename replaces a file already there, so only the latest unreadable state is kept. If it
    // fails, the file stays at m_path, where the next successful Save replaces it.
    if (::rename(m_path.c_str(), aside.c_str()) != 0) {
        outcome = Reason("and cannot be kept: cannot rename", m_path, errno);
    }
    logging::Logger::Instance().Warning("devbackend: starting fresh, the state was not loaded: " + reason + "; " +
                                        outcome);
}

}  // namespace devbackend
