#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/ResourceRegistry.h"
#include "engine/audio/AudioSource.h"
#include "shell/ClipType.h"
#include "shell/SoundsDictionary.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace platform {
class Preferences;
}

namespace shell {

class ISoundService {
public:
    virtual ~ISoundService() = default;

    virtual void Play(engine::Ref<engine::AudioSource>& source, ClipType type) = 0;
    virtual void Play(ClipType type) = 0;
    virtual void Play(std::string_view path) = 0;
    virtual void RemoveUnusedChannels() = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual const std::function<void()>& OnInitCompletedCalback() const = 0;
    virtual void SetOnInitCompletedCalback(std::function<void()> callback) = 0;
};

// The process-wide sound player: one looping music source and up to ten
// effect sources on the object "SoundManager", which survives scene changes.
// Its own switch (preference "SOUND") silences everything at once; whether the
// player wants effects or music at all is the callers' check. Main thread only.
class SoundService final : public ISoundService {
public:
    static constexpr int MAX_AUDIOSOURCES = 10;
    static constexpr std::string_view k_soundPreference = "SOUND";
    static constexpr std::string_view k_clipTablePath = "audio_references";
    static constexpr std::int64_t k_gateMilliseconds = 100;
    static constexpr float k_clipTypeVolume = 0.35f;

    // Picks a variant: an index in [0, count).
    using VariantPicker = std::function<std::size_t(std::size_t count)>;

    SoundService(engine::Engine& engine, platform::Preferences& preferences);
    ~SoundService() override;
    SoundService(const SoundService&) = delete;
    SoundService& operator=(const SoundService&) = delete;

    // The engine's service; made with these preferences on first use.
    static SoundService& Instance(engine::Engine& engine, platform::Preferences& preferences);
    // The service made before; throws std::logic_error when there is none.
    static SoundService& Instance();

    void Play(engine::Ref<engine::AudioSource>& source, ClipType type) override;
    void Play(ClipType type) override;
    void Play(std::string_view path) override;
    // One variant of the list, picked at random.
    void Play(const SoundKeyList& keys);
    // Like Play, but a path that passed less than 100 ms ago (engine unscaled
    // time) is dropped.
    void PlayGated(const SoundKeyList& keys);
    void PlayGated(std::string_view path);
    // Plays the variant at `audioPointer`, then moves it on unless it is at the
    // last variant (it never wraps). An index outside the list plays nothing.
    void PlayCyclically(const SoundKeyList& keys, int& audioPointer);
    void PlayMusic(ClipType type);
    void StopMusic();

    void CacheGameSound();
    void FreeGameSound();

    void RemoveUnusedChannels() override;
    bool IsInitialized() const override { return b_initialized; }
    bool Enabled() const override { return b_enabled; }
    void SetEnabled(bool enabled) override;
    const std::function<void()>& OnInitCompletedCalback() const override { return m_onInitCompleted; }
    void SetOnInitCompletedCalback(std::function<void()> callback) override { m_onInitCompleted = std::move(callback); }

    void SetVariantPicker(VariantPicker picker) { m_picker = std::move(picker); }
    engine::GameObject* SoundObject() const { return m_sourceGO.Get(); }
    engine::AudioSource* MusicSource() const { return m_musicSource.Get(); }
    const std::vector<engine::Ref<engine::AudioSource>>& EffectSources() const { return m_sourceList; }
    bool IsCached(std::string_view path) const { return CachedSounds.find(path) != CachedSounds.end(); }

private:
    engine::AudioSource* FindFreeSource(std::string_view what);
    void PlayOn(engine::AudioSource& source, ClipType type);
    void PlayPathOn(engine::AudioSource& source, std::string_view path);
    void PollClipTable();
    void ApplyListenerVolume();
    std::int64_t NowMilliseconds() const;
    const std::string& Pick(const SoundKeyList& keys);

    engine::Engine& m_engine;
    platform::Preferences& m_preferences;
    bool b_initialized = false;
    bool b_enabled = true;
    std::shared_ptr<AudioReferences> m_audioClips;
    engine::Ref<engine::AudioSource> m_musicSource;
    std::vector<engine::Ref<engine::AudioSource>> m_sourceList;
    engine::Ref<engine::GameObject> m_sourceGO;
    std::function<void()> m_onInitCompleted;
    std::map<std::string, std::int64_t, std::less<>> GatedSounds;
    std::map<std::string, std::shared_ptr<engine::AudioClip>, std::less<>> CachedSounds;
    std::vector<const SoundKeyList*> GameSounds;
    engine::ResourceRequest m_clipTableRequest;
    engine::EventToken m_pollToken{};
    bool m_polling = false;
    VariantPicker m_picker;
};

}  // namespace shell
