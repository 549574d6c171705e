#pragma once

namespace engine {

class Engine;

// The one listener of an engine: its volume scales every source, 0 (silent)
// to 1 (full). An engine service, so each engine (and each test) has its own.
class AudioListener {
public:
    static AudioListener& Of(Engine& engine);

    float Volume() const { return m_volume; }
    // Clamped into 0..1; not-a-number is taken as 0.
    void SetVolume(float volume);

private:
    float m_volume = 1.f;
};

}  // namespace engine
