#include "devbackend/StateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "data/ProfileData.h"
#include "devbackend/AccountStore.h"
#include "devbackend/ProfileStore.h"
#include "json/Json.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

constexpr mode_t k_fileMode = 0600;
constexpr mode_t k_folderMode = 0700;

// The file's form; the records' own declarations give the members inside.
struct StoredState {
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

// Closes on every road out of the functions below.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    // The close's own result: a failed close can mean lost data.
    bool Close() {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::string Reason(std::string_view what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// The whole file, or an error text; `missing` tells a file that is not there.
std::string ReadWhole(const std::filesystem::path& path, std::string& bytes, bool& missing) {
    missing = false;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        missing = errno == ENOENT;
        return Reason("cannot open", path, errno);
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        return Reason("cannot inspect", path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return path.string() + " is not a regular file";
    }
    if (static_cast<std::uintmax_t>(info.st_size) > StateFile::k_maxBytes) {
        return path.string() + " is larger than " + std::to_string(StateFile::k_maxBytes) + " bytes";
    }
    char buffer[1 << 16];
    bytes.clear();
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Reason("cannot read", path, errno);
        }
        if (got == 0) {
            return {};
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > StateFile::k_maxBytes) {
            return path.string() + " grew past " + std::to_string(StateFile::k_maxBytes) + " bytes";
        }
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Readers see the old bytes or the new ones, never a part: a synced temporary
// file renamed over the old one, then the folder synced so the rename lasts.
std::string WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), k_folderMode) != 0 && errno != EEXIST) {
            return Reason("cannot create", partial, errno);
        }
    }
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    // A temporary file left by a crash is stale; O_EXCL then makes sure the
    // secrets never go through a link someone put in its place.
    ::unlink(temporary.c_str());
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, k_fileMode));
    if (!fd.Valid()) {
        return Reason("cannot create", temporary, errno);
    }
    // The umask may have taken bits away, never added any; make sure of exactly 0600.
    if (::fchmod(fd.Get(), k_fileMode) != 0 || !WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0) {
        const int error = errno;
        fd.Close();
        ::unlink(temporary.c_str());
        return Reason("cannot write", temporary, error);
    }
    if (!fd.Close()) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Reason("cannot close", temporary, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Reason("cannot replace", path, error);
    }
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Valid()) {
        // The file is in place already; a failed folder sync only weakens durability.
        ::fsync(folderFd.Get());
    }
    return {};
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
        if (!userIds.insert(account.userId).second) {
            return "two accounts share the user id " + account.userId;
        }
    }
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
    std::string text;
    bool missing = false;
    if (const std::string error = ReadWhole(m_path, text, missing); !error.empty()) {
        if (missing) {
            logging::Logger::Instance().Info("devbackend: no state at " + m_path.string() + ", starting fresh");
        } else {
            SetAside(error);
        }
        return;
    }
    StoredState state;
    if (const json::Result read = json::Read(text, state); !read) {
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
    std::lock_guard lock(m_saveMutex);
    AccountState accounts = m_accounts.State();
    StoredState state;
    state.version = k_version;
    state.nextUser = accounts.nextUser;
    state.accounts = std::move(accounts.accounts);
    for (auto& [userId, profile] : m_profiles.All()) {
        state.profiles.insert_or_assign(userId, std::move(profile));
    }
    std::string error = WriteAtomically(m_path, json::Write(state));
    if (!error.empty()) {
        logging::Logger::Instance().Warning("devbackend: the state was not saved: " + error);
    }
    return error;
}

void StateFile::SetAside(const std::string& reason) const {
    std::filesystem::path aside = m_path;
    aside += k_unreadableSuffix;
    std::string outcome = "kept as " + aside.string();
    if (::rename(m_path.c_str(), aside.c_str()) != 0) {
        outcome = Reason("and cannot be kept: cannot rename", m_path, errno);
    }
    logging::Logger::Instance().Warning("devbackend: starting fresh, the state was not loaded: " + reason + "; " +
                                        outcome);
}

}  // namespace devbackend
