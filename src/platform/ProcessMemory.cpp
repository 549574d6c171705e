#include "platform/ProcessMemory.h"

#if defined(__linux__)
#include <malloc.h>
#endif

namespace platform {

void ConfigureProcessMemory() {
#if defined(__GLIBC__)
    // The game tables are parsed through buffers of several megabytes that live for one
    // load. By default glibc raises its mmap threshold to the size of the largest block
    // freed, so the next large blocks come from the heap and stay resident after they
    // are freed; a fixed threshold keeps every block above 128 KiB in its own mapping,
    // given back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace platform
