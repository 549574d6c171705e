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
    if (end <= begin) return;
#ifdef MADV_HUGEPAGE
    // Storage this large is filled whole, so pages of 2 MiB waste nothing of it, and they
    // are mapped in and then read through at about a third of the cost of 4 KiB pages.
    // The advice starts at the page holding the storage's first byte: an allocator's
    // bookkeeping before it shares that page, and a huge page forms only where the advised
    // range covers it whole. It changes no byte either.
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(data) / page * page;
    (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
    // Failing (a kernel without it) only leaves the faults to the fill.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

}  // namespace json
