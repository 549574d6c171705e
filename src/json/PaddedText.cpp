#include "json/PaddedText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace json {

void PrefaultPages(char* data, std::size_t size) {
    constexpr std::size_t k_smallest = 1u << 20;
    if (data == nullptr || size < k_smallest) return;
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Whole pages only: the partial pages at either end may be shared with other storage.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
    // Failing (a kernel without it) only leaves the faults to the fill.
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

}  // namespace json
