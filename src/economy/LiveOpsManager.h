#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "economy/LiveOpsData.h"
#include "economy/ProtopopupItem.h"
#include "shell/BaseComponent.h"

namespace economy {

// The world map's quests screen. So far it answers which live ops run now and builds
// the start-up queue's announcement of one of them; the columns of cards, the stage map
// and the quest start come with the quests screen.
class LiveOpsManager final : public shell::BaseComponent {
public:
    using Definition = LiveOpsData::Definition;

    // The definitions of LiveOpsData, in their order, that run now (server time): from
    // 00:00 of their `start` day through the whole of their `end` day, both read as
    // "yyyy-MM-dd" in the device's time zone, and whose quest the player has not
    // completed. Empty while a sequential tutorial remains. A definition whose dates do
    // not read is logged and left out.
    std::vector<Definition> GetActiveLiveops() const;

    // The announcement of the first running definition whose `popup` is exactly "true",
    // remembered for OpenTheQuestAndCloseThePopup; none (and nothing remembered) when no
    // definition qualifies. Also makes the running definitions the ones shown.
    std::optional<ProtopopupItem> GetLiveOpsProto();
    // Opens the stage map of the announced quest; until the quests screen exists it
    // writes so on the console.
    void OpenTheQuestAndCloseThePopup();

    const std::vector<Definition>& ActiveLiveOps() const { return m_activeLiveOps; }
    const Definition& AnnouncedLiveOp() const { return m_liveOpsInfo; }

private:
    // The instants a definition runs between, in Unix seconds: 00:00 of its `start` day
    // and 00:00 of the day after its `end` day, both included. Nothing when a date does
    // not read.
    struct Window {
        std::int64_t start = 0;
        std::int64_t end = 0;
    };
    std::optional<Window> RunningWindow(const data::LiveOpsInfo& definition) const;

    std::vector<Definition> m_activeLiveOps;
    Definition m_liveOpsInfo;
};

}  // namespace economy
