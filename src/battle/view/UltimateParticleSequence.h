#pragma once

#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/effects/ParticleSystem.h"

namespace battle {

// Waits for the end of the frame: scripts start when their effect object is
// shown, and the object's children (the systems they play) are enabled only
// after the scripts' own enable has run.
inline engine::Routine WaitForEffectChildren() { co_await engine::WaitForEndOfFrame{}; }

// Plays each system that still exists, with its child systems, `between`
// seconds apart; a missing one is skipped without a wait.
inline engine::Routine PlayUltimateParticlesInTurn(std::vector<engine::Ref<engine::ParticleSystem>> systems,
                                                   float between) {
    bool first = true;
    for (const auto& entry : systems) {
        if (entry.Get() == nullptr) continue;
        if (!first) co_await engine::WaitForSeconds{between};
        first = false;
        // Looked up again after the wait: the system may be gone by now.
        if (engine::ParticleSystem* system = entry.Get()) system->Play(true);
    }
}

}  // namespace battle
