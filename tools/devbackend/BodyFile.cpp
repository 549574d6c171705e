/*
 * Wraps a POSIX descriptor that Open acquires and the destructor closes, with the size fixed at
 * opening and reads made by explicit offset.
 */
#include "devbackend/BodyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace devbackend {

std::shared_ptr<const BodyFile> BodyFile::Open(const std::filesystem::path& path, std::uint64_t maxBytes) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    // The sign is tested before the cast, since a negative size would turn into a huge unsigned
    // one.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        ::close(descriptor);
        return nullptr;
    }
    return std::shared_ptr<const BodyFile>(new BodyFile(descriptor, static_cast<std::uint64_t>(status.st_size)));
}

BodyFile::~BodyFile() { ::close(m_descriptor); }

// pread leaves the descriptor's file position alone, so readers sharing the object don't disturb
// each other.
std::ptrdiff_t BodyFile::ReadAt(std::uint64_t offset, char* into, std::size_t size) const {
    for (;;) {
        const ssize_t read = ::pread(m_descriptor, into, size, static_cast<off_t>(offset));
        if (read >= 0) return read;
        if (errno != EINTR) return -1;
    }
}

}  // namespace devbackend
