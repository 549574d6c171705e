/*
 * Finds the engine's listener among its services, creating it on first use, and bounds its volume.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

AudioListener& AudioListener::Of(Engine& engine) { return engine.Services().Get<AudioListener>(); }

void AudioListener::SetVolume(float volume) { m_volume = volume > 0.f ? std::min(volume, 1.f) : 0.f; }

}  // namespace engine
