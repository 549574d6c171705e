#include "devbackend/LeasedFileMap.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>

namespace devbackend {
namespace {

// The system tells the holder of a lease that someone wants the file by a signal. Its
// default, SIGIO, would end the process; SIGURG is discarded when the process leaves it
// at its default, and no one waits for the message: the lease goes when the text does.
constexpr int k_leaseBreakSignal = SIGURG;

bool LeaseBreakSignalIsFree() {
    struct sigaction current {};
    if (sigaction(k_leaseBreakSignal, nullptr, &current) != 0) return false;
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

// The lease and the open file that holds it, given back in that order.
void GiveBack(int descriptor) {
    (void)fcntl(descriptor, F_SETLEASE, F_UNLCK);
    (void)close(descriptor);
}

}  // namespace

std::optional<json::PaddedText> MapFileUnderLease(const std::filesystem::path& path, std::uintmax_t minBytes,
                                                  std::uintmax_t maxBytes) {
    if (!LeaseBreakSignalIsFree()) return std::nullopt;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    // The lease first: the size and the bytes taken after it cannot change under the text.
    struct stat status {};
    if (fcntl(descriptor, F_SETSIG, k_leaseBreakSignal) != 0 || fcntl(descriptor, F_SETLEASE, F_RDLCK) != 0 ||
        fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) < minBytes ||
        static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        GiveBack(descriptor);
        return std::nullopt;
    }
    const std::size_t size = static_cast<std::size_t>(status.st_size);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t wholePages = size / page * page;
    const std::size_t mapped = (size + json::PaddedText::k_padding + page - 1) / page * page;
    // Writable memory of the whole length first, for the file's last partial page and the
    // padding; the file's whole pages then replace its start.
    void* reserved = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) {
        GiveBack(descriptor);
        return std::nullopt;
    }
    char* bytes = static_cast<char*>(reserved);
    const auto release = [mapped, descriptor](char* text) {
        (void)munmap(text, mapped);
        GiveBack(descriptor);
    };
    // Mapped in read-only, so the pages are the cache's own; made writable afterwards, so a
    // write would copy only the page it falls in.
    const bool filled =
        (wholePages == 0 ||
         (mmap(bytes, wholePages, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, descriptor, 0) != MAP_FAILED &&
          mprotect(bytes, wholePages, PROT_READ | PROT_WRITE) == 0)) &&
        pread(descriptor, bytes + wholePages, size - wholePages, static_cast<off_t>(wholePages)) ==
            static_cast<ssize_t>(size - wholePages);
    if (!filled) {
        release(bytes);
        return std::nullopt;
    }
    return json::PaddedText(bytes, size, release);
}

}  // namespace devbackend
