#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/Component.h"
#include "engine/effects/TimedEffect.h"

namespace engine {

// A headless audio source: it plays a clip for the clip's length in real
// time (unscaled: sound goes on while the game is paused or slowed, as on a
// phone) and records what it was asked. Nothing is heard.
//
// A source plays only while enabled on an active object: Play on an inactive
// one is logged and ignored, and deactivating it stops it. Activating it plays
// its clip when `PlayOnAwake` is set (on by default).
class AudioSource : public Component, public TimedEffect {
public:
    AudioSource() = default;
    // Copies the settings; the copy starts silent.
    AudioSource(const AudioSource& other);

    const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }
    // Giving another clip stops the one playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    // 0 (silent) to 1 (full); clamped.
    float Volume() const { return m_volume; }
    void SetVolume(float volume);
    bool PlayOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_playOnAwake = playOnAwake; }

    // Plays the clip from its start (restarting it when it already plays).
    // Without a clip nothing plays.
    void Play();
    // Plays a clip once on top of whatever this source plays, without
    // touching its own clip; `volumeScale` multiplies the source's volume.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.f);
    // Stops the clip and every one-shot.
    void Stop();

    // The clip or a one-shot is still sounding: a clip plays until its length
    // has passed, a looping one until stopped.
    bool IsPlaying() const { return m_main.has_value() || !m_oneShots.empty(); }
    // Seconds into the source's own clip; 0 when it is not playing.
    float Time() const { return m_main ? static_cast<float>(m_main->time) : 0.f; }
    std::size_t OneShotsPlaying() const { return m_oneShots.size(); }
    // The volume heard: the source's volume times the listener's.
    float EffectiveVolume() const;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<AudioSource>(*this); }

protected:
    void Awake() override { StartTicking(*this); }
    void OnEnable() override;
    void OnDisable() override;
    void Advance(const EffectTick& tick) override;

private:
    struct Playback {
        std::shared_ptr<AudioClip> clip;
        double time = 0.0;
        float volumeScale = 1.f;
        std::int64_t startFrame = -1;  // plays from the frame after the request
    };

    bool CanPlay(const char* operation) const;
    Playback Start(std::shared_ptr<AudioClip> clip, float volumeScale) const;
    // False once a clip that does not loop has played to its end.
    static bool AdvancePlayback(Playback& playback, const EffectTick& tick, bool loop);

    std::shared_ptr<AudioClip> m_clip;
    bool m_loop = false;
    float m_volume = 1.f;
    bool m_playOnAwake = true;
    std::optional<Playback> m_main;
    std::vector<Playback> m_oneShots;
};

}  // namespace engine
