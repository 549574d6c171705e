#pragma once

#include "engine/Event.h"

namespace economy {

// The missions screen's shared notices.
class MissionManager {
public:
    // Raised by the lobby side panel after each pass over the missions' new-content
    // flags; mission rows repaint their new-content look on it. Handlers must be
    // removed by their owners before they go.
    static inline engine::Event<> onViewedNewMission;
};

}  // namespace economy
