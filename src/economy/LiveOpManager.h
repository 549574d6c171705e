#pragma once

#include "engine/Event.h"

namespace economy {

// The live-op quests' shared notices.
class LiveOpManager {
public:
    // Raised by the lobby side panel after each pass over the quests' new-content
    // flags. Handlers must be removed by their owners before they go.
    static inline engine::Event<> onViewedQuest;
};

}  // namespace economy
