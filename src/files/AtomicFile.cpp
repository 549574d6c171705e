#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace files {
namespace {

constexpr mode_t k_fileMode = 0600;
constexpr mode_t k_folderMode = 0700;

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
    // Answers the close's own result: a failed close can mean lost data.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::string Reason(const std::filesystem::path& path, std::string_view what, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

FileWriteResult WriteFailure(const std::filesystem::path& path, std::string_view what, int error) {
    return {FileError::WriteFailed, Reason(path, what, error)};
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

FileWriteResult AtomicFile::CreateFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), k_folderMode) == 0) {
            // mkdir's mode passes through the umask, which may take the owner's
            // own bits away (or, at 000, nothing): set exactly owner-only.
            if (::chmod(partial.c_str(), k_folderMode) != 0) {
                return WriteFailure(partial, "cannot restrict", errno);
            }
        } else if (errno != EEXIST) {
            return WriteFailure(partial, "cannot create", errno);
        }
    }
    return {};
}

AtomicFile::SetAsideResult AtomicFile::SetAside(const std::filesystem::path& path, std::string_view tag) {
    // Enough for every damaged file a player could plausibly collect.
    constexpr int k_maxAttempts = 1000;
    for (int attempt = 1; attempt <= k_maxAttempts; ++attempt) {
        std::filesystem::path aside = path;
        aside += "." + std::string(tag);
        if (attempt > 1) {
            aside += "-" + std::to_string(attempt);
        }
        // RENAME_NOREPLACE makes the check and the move one step: an earlier
        // set-aside file is never overwritten, even by a racing process.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            return {aside, {}};
        }
        if (errno != EEXIST) {
            return {{}, Reason(path, "cannot set aside", errno)};
        }
    }
    return {{}, "cannot set aside " + path.string() + ": every name for it is taken"};
}

std::filesystem::path AtomicFile::TemporaryPathFor(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

FileReadResult AtomicFile::Read(const std::filesystem::path& path, std::size_t maxBytes) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        const int error = errno;
        return {error == ENOENT ? FileError::NotFound : FileError::ReadFailed, {}, Reason(path, "cannot open", error)};
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        return {FileError::ReadFailed, {}, Reason(path, "cannot inspect", errno)};
    }
    if (!S_ISREG(info.st_mode)) {
        return {FileError::NotRegularFile, {}, path.string() + " is not a regular file"};
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return {FileError::TooLarge, {},
                path.string() + " holds " + std::to_string(info.st_size) + " bytes, more than the " +
                    std::to_string(maxBytes) + " allowed"};
    }
    FileReadResult result;
    result.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < result.bytes.size()) {
        const ssize_t got = ::read(fd.Get(), result.bytes.data() + done, result.bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {FileError::ReadFailed, {}, Reason(path, "cannot read", errno)};
        }
        if (got == 0) {
            break;  // shrank while we read: keep what is there
        }
        done += static_cast<std::size_t>(got);
    }
    result.bytes.resize(done);
    // Grown while we read: refuse rather than hand back a cut-off prefix.
    char extra = 0;
    if (::read(fd.Get(), &extra, 1) > 0) {
        return {FileError::TooLarge, {}, path.string() + " grew while it was read"};
    }
    return result;
}

FileWriteResult AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes,
                                  const BeforeRename& beforeRename, Durability durability) {
    const bool synced = durability == Durability::Synced;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (FileWriteResult created = CreateFolders(folder); !created.Ok()) {
        return created;
    }

    const std::filesystem::path temporary = TemporaryPathFor(path);
    // A temporary file left by an interrupted write is stale: start afresh, and
    // O_EXCL makes sure we never write through a link someone put there.
    ::unlink(temporary.c_str());
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, k_fileMode));
    if (!fd.Valid()) {
        return WriteFailure(temporary, "cannot create", errno);
    }
    // The umask may have taken bits away; make sure of exactly owner read/write.
    if (::fchmod(fd.Get(), k_fileMode) != 0 || !WriteAll(fd.Get(), bytes) || (synced && ::fsync(fd.Get()) != 0)) {
        const int writeError = errno;
        fd.Close();
        ::unlink(temporary.c_str());
        return WriteFailure(temporary, "cannot write", writeError);
    }
    if (!fd.Close()) {
        const int closeError = errno;
        ::unlink(temporary.c_str());
        return WriteFailure(temporary, "cannot close", closeError);
    }
    if (beforeRename && !beforeRename(temporary)) {
        return {FileError::Interrupted, "write of " + path.string() + " interrupted before the rename"};
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return WriteFailure(path, "cannot replace", renameError);
    }
    if (!synced) {
        return {};
    }
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Valid()) {
        // The file is already in place; a failed folder sync only weakens durability.
        ::fsync(folderFd.Get());
    }
    return {};
}

}  // namespace files
