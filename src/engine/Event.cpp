#include "engine/Event.h"

namespace engine::detail {

std::uint64_t NextEventTokenId() {
    // Main thread only, like every event.
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace engine::detail
