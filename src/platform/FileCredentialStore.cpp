/*
 * Reads the secrets file once at construction into memory, answers lookups from there, and writes
 * the whole set back at each update. Loading checks the file's owner, type and permissions before
 * its content, and whatever stops it leaves the in-memory set empty. An update reaches memory only
 * after the file has been written.
 */
#include "platform/FileCredentialStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include "json/Json.h"
#include "logging/Logger.h"
#include "files/AtomicFile.h"

namespace platform {
namespace {

constexpr mode_t k_ownerOnly = 0600;

void LogError(const std::string& text) { logging::Logger::Instance().Error("credential store: " + text); }

}  // namespace

FileCredentialStore::FileCredentialStore(const std::filesystem::path& dataFolder)
    : m_path(dataFolder / k_fileName), m_file(m_path) {
    Load();
}

// An unreadable store of this user's is moved aside before the next change
// writes a new one, so whatever secrets it still holds are never overwritten.
void FileCredentialStore::SetAside(const std::string& reason) const {
    const files::AtomicFile::SetAsideResult aside = files::AtomicFile::SetAside(m_path, "damaged");
    LogError(reason + "; starting with no stored secrets; " +
             (aside.Ok() ? "set aside as " + aside.movedTo.string() : aside.message));
}

void FileCredentialStore::Load() {
    struct stat info {};
    // lstat looks at the entry itself and not at a link's target, so a symbolic link fails the
    // regular-file check below.
    if (::lstat(m_path.c_str(), &info) != 0) {
        return;  // no secrets stored yet
    }
    // Comes first because the later steps move or chmod the file; another user's file is left
    // where it is, untouched.
    if (info.st_uid != ::geteuid()) {
        LogError(m_path.string() + " is not a file of this user; ignoring it");
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        SetAside(m_path.string() + " is not a regular file");
        return;
    }
    // 0077 picks the group and other bits: mode 0644 leaves 0044 and is narrowed, 0600 leaves 0
    // and passes. A failed chmod is logged and loading goes on.
    if ((info.st_mode & 0077) != 0) {
        logging::Logger::Instance().Warning("credential store: " + m_path.string() +
                                            " was readable by others; narrowing it to the owner");
        if (::chmod(m_path.c_str(), k_ownerOnly) != 0) {
            LogError("cannot narrow the permissions of " + m_path.string());
        }
    }
    files::FileReadResult read = files::AtomicFile::Read(m_path, k_maxFileBytes);
    if (!read.Ok()) {
        SetAside(read.message);
        return;
    }
    // Decoded into a local, so a parse that fails midway leaves nothing in m_secrets.
    json::OrderedMap<std::string, std::string> secrets;
    // Only the path goes to the log, never the text around the fault.
    if (const json::Result parsed = json::Read(read.bytes, secrets); !parsed) {
        SetAside(m_path.string() + " is unreadable");
        return;
    }
    m_secrets = std::move(secrets);
}

std::optional<std::string> FileCredentialStore::Get(std::string_view key) const {
    const std::string* secret = m_secrets.FindValue(std::string(key));
    if (secret == nullptr) {
        return std::nullopt;
    }
    return *secret;
}

// Applies the changes in order to a copy and writes them in one go, so they take effect together;
// for a repeated key the last change wins. If the write fails, the copy is dropped and Get still
// answers the old secrets.
bool FileCredentialStore::Update(const std::vector<Change>& changes) {
    json::OrderedMap<std::string, std::string> updated = m_secrets;
    for (const auto& [key, secret] : changes) {
        // A change without a secret removes the key.
        if (secret) {
            updated.insert_or_assign(key, *secret);
        } else {
            updated.erase(key);
        }
    }
    const files::FileWriteResult written = m_file.Write(json::Write(updated));
    if (!written.Ok()) {
        LogError(written.message);
        return false;
    }
    m_secrets = std::move(updated);
    return true;
}

}  // namespace platform
