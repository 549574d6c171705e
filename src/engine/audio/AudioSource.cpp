/*
 * Tracks what a source is playing by counting time, with one main playback and a list of
 * one-shots. Play and PlayOneShot build a Playback through Start, and Advance moves each one on
 * every tick and drops those that have ended. Disabling the component clears them all.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/audio/AudioListener.h"
#include "logging/Logger.h"

namespace engine {

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      m_clip(other.m_clip),
      m_loop(other.m_loop),
      m_volume(other.m_volume),
      m_playOnAwake(other.m_playOnAwake) {}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves it playing; one-shots go on in either case.
    if (clip != m_clip) {
        m_main.reset();
    }
    m_clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) { m_volume = volume > 0.f ? std::min(volume, 1.f) : 0.f; }

float AudioSource::EffectiveVolume() const { return m_volume * AudioListener::Of(GetEngine()).Volume(); }

bool AudioSource::CanPlay(const char* operation) const {
    if (IsActiveAndEnabled() && !IsDestroyPending()) {
        return true;
    }
    logging::Logger::Instance().Warning(std::string("AudioSource on '") + GetGameObject().Path() + "': " + operation +
                                        " on a disabled audio source; ignored");
    return false;
}

// The clip must not be null: both callers check before coming here.
AudioSource::Playback AudioSource::Start(std::shared_ptr<AudioClip> clip, float volumeScale) const {
    clip->LoadAudioData();
    Playback playback;
    playback.clip = std::move(clip);
    playback.volumeScale = volumeScale;
    playback.startFrame = RequestFrame(*this);
    return playback;
}

void AudioSource::Play() {
    if (!m_clip || !CanPlay("Play")) {
        return;
    }
    // Replacing the old playback is what restarts the clip, as time begins at 0 again.
    m_main = Start(m_clip, 1.f);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) {
        logging::Logger::Instance().Warning("AudioSource on '" + GetGameObject().Path() +
                                            "': PlayOneShot was called with no clip; ignored");
        return;
    }
    if (!CanPlay("PlayOneShot")) {
        return;
    }
    // A negative or not-a-number scale becomes 0; values above 1 are kept.
    m_oneShots.push_back(Start(std::move(clip), std::max(0.f, volumeScale)));
}

void AudioSource::Stop() {
    m_main.reset();
    m_oneShots.clear();
}

bool AudioSource::AdvancePlayback(Playback& playback, const EffectTick& tick, bool loop) {
    // Ticks up to the request's own frame add no time, so a clip does not lose part of its length
    // to the frame that started it.
    if (tick.frame <= playback.startFrame) {
        return true;
    }
    const double length = playback.clip->Length();
    playback.time += tick.unscaledDeltaTime;
    if (playback.time < length - k_effectTimeSlack) {
        return true;
    }
    // A clip without length has nothing to loop over.
    if (loop && length > 0.0) {
        // Keeps the overshoot so loops stay in step: a 2 second clip reaching 2.5 continues at
        // 0.5, even if one tick spans several loops.
        playback.time = std::fmod(playback.time, length);
        return true;
    }
    return false;
}

void AudioSource::Advance(const EffectTick& tick) {
    if (m_main && !AdvancePlayback(*m_main, tick, m_loop)) {
        m_main.reset();
    }
    // One-shots ignore the source's loop setting, so each ends after one pass.
    std::erase_if(m_oneShots, [&tick](Playback& playback) { return !AdvancePlayback(playback, tick, false); });
}

void AudioSource::OnEnable() {
    if (m_playOnAwake && m_clip) {
        Play();
    }
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
