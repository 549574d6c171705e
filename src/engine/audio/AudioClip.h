#pragma once

#include <string>

#include "engine/Asset.h"

namespace engine {

// A sound asset: a name and a length. Headless there are no samples; the
// "audio data" flag only records whether the game asked to free it.
class AudioClip : public Asset {
public:
    // Negative or not-a-number lengths are taken as 0.
    AudioClip(std::string name, float lengthSeconds)
        : Asset(std::move(name)), m_length(lengthSeconds > 0.f ? lengthSeconds : 0.f) {}

    float Length() const { return m_length; }

    bool IsAudioDataLoaded() const { return m_dataLoaded; }
    // Both answer true once the data is in the asked state; playing a clip loads it again.
    bool LoadAudioData() {
        m_dataLoaded = true;
        return true;
    }
    bool UnloadAudioData() {
        m_dataLoaded = false;
        return true;
    }

private:
    float m_length;
    bool m_dataLoaded = true;
};

}  // namespace engine
