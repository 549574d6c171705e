#include "battle/view/UltimateParticleSequence.h"

namespace battle {

// Defined here, not inline in the header: clang cannot emit the debug
// information of an inline coroutine's frame.
engine::Routine WaitForEffectChildren() { co_await engine::WaitForEndOfFrame{}; }

engine::Routine PlayUltimateParticlesInTurn(std::vector<engine::Ref<engine::ParticleSystem>> systems, float between) {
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
