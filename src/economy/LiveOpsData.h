#pragma once

#include "data/LootRecords.h"
#include "json/Result.h"

#include <memory>
#include <string_view>
#include <vector>

namespace economy {

// The live-op definitions of the run, as the backend sent them at start-up (GET
// "/live-ops/definitions"), in the backend's order; empty until a load succeeds. The
// quests screens read them; only a new load changes them. Main thread only.
//
// Definitions are shared, so a screen can tell "the same definition" by identity and
// keep what it shows alive across a reload.
class LiveOpsData {
public:
    using Definition = std::shared_ptr<const data::LiveOpsInfo>;

    static LiveOpsData& Instance();

    // Reads `text` as a JSON array of definitions and replaces the list. A reply that is
    // not such an array is refused with a message naming the fault, and the list stays as
    // it was.
    json::Result Load(std::string_view text);

    const std::vector<Definition>& Definitions() const { return m_definitions; }

    // Back to the state before the first load (tests).
    void Reset() { m_definitions.clear(); }

private:
    LiveOpsData() = default;

    std::vector<Definition> m_definitions;
};

} // namespace economy
