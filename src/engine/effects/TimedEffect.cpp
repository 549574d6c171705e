/*
 * Ties a component to its engine: ticks come from that engine's EffectClock, request frames from
 * its frame count.
 */
#include "engine/effects/TimedEffect.h"

#include "engine/Engine.h"
#include "engine/effects/EffectClock.h"

namespace engine {

void TimedEffect::StartTicking(Component& self) { EffectClock::Of(self.GetEngine()).Add(self, *this); }

std::int64_t TimedEffect::RequestFrame(const Component& self) { return self.GetEngine().Clock().FrameCount(); }

}  // namespace engine
