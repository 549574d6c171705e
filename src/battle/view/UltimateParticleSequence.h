#pragma once

#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/effects/ParticleSystem.h"

namespace battle {

// Waits for the end of the frame: scripts start when their effect object is
// shown, and the object's children (the systems they play) are enabled only
// after the scripts' own enable has run.
engine::Routine WaitForEffectChildren();

// Plays each system that still exists, with its child systems, `between`
// seconds apart; a missing one is skipped without a wait.
engine::Routine PlayUltimateParticlesInTurn(std::vector<engine::Ref<engine::ParticleSystem>> systems, float between);

}  // namespace battle
