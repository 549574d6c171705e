/*
 * Plays music and sound effects through audio sources on one object that outlives scene changes.
 * The constructor starts loading the clip table and polls it in the Input stage; until that
 * succeeds, requests that reach a source are logged and dropped. An effect without a source of its
 * own gets one from FindFreeSource, then PlayOn or PlayPathOn checks the ready flag and the switch
 * before looking up the clip. Sound lists are first reduced to one path, which may also have to
 * pass a time gate. CacheGameSound and FreeGameSound fill and empty the clip cache that path
 * lookups try first.
 */
#include "shell/SoundService.h"

#include <cmath>
#include <exception>
#include <random>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioListener.h"
#include "logging/Console.h"
#include "logging/Logger.h"
#include "platform/Preferences.h"

namespace shell {
namespace {

// Holds the service in the engine's services, so each engine (each test) has
// its own and it goes away with the engine.
struct SoundServiceSlot {
    std::unique_ptr<SoundService> service;
};

// `count` must be at least 1, since `count - 1` wraps round for 0; a count of 3 yields 0, 1 or 2.
// The generator is seeded once and shared by every service in the process.
std::size_t RandomVariant(std::size_t count) {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
}

}  // namespace

SoundService::SoundService(engine::Engine& engine, platform::Preferences& preferences)
    : m_engine(engine), m_preferences(preferences), m_picker(RandomVariant) {
    // The lists that CacheGameSound preloads and FreeGameSound releases. Only their addresses are
    // kept, which stay valid because the lists are static members.
    GameSounds = {&SoundsDictionary::LAND_ORB,     &SoundsDictionary::SWAP_ORB,     &SoundsDictionary::UNSWAP_ORB,
                  &SoundsDictionary::COLLECT_ORB,  &SoundsDictionary::NOCOLLECT_ORB, &SoundsDictionary::CREATE_BOMB,
                  &SoundsDictionary::EXPLODE_BOMB, &SoundsDictionary::CREATE_CROSS, &SoundsDictionary::EXPLODE_CROSS};

    // Only a stored 1 means on; another number reads as off. With no stored value the switch
    // starts on and is written back, so the key exists from then on.
    if (m_preferences.HasKey(k_soundPreference)) {
        b_enabled = m_preferences.GetInt(k_soundPreference) == 1;
    } else {
        b_enabled = true;
        m_preferences.SetInt(k_soundPreference, 1);
    }
    ApplyListenerVolume();

    m_clipTableRequest = m_engine.Resources().LoadAsync(k_clipTablePath);
    // The handler captures `this`, so it must be removed before the service dies; m_polling
    // records whether that is still to be done.
    m_pollToken = m_engine.AddStageHandler(engine::FrameStage::Input, [this] { PollClipTable(); });
    m_polling = true;

    engine::GameObject& soundObject = m_engine.CreateObject("SoundManager");
    // The music source is kept out of m_sourceList, so FindFreeSource cannot hand it to an effect
    // and RemoveUnusedChannels cannot destroy it.
    engine::AudioSource& music = soundObject.AddComponent<engine::AudioSource>();
    music.SetLoop(true);
    music.SetPlayOnAwake(false);
    m_musicSource = music;
    engine::AudioSource& first = soundObject.AddComponent<engine::AudioSource>();
    first.SetPlayOnAwake(false);
    m_sourceList.emplace_back(first);
    m_engine.DontDestroyOnLoad(soundObject);
    m_sourceGO = soundObject;
}

SoundService::~SoundService() {
    // PollClipTable removes the handler itself once the load ends, so the token is given back here
    // only if that has not happened yet.
    if (m_polling) {
        m_engine.RemoveStageHandler(m_pollToken);
    }
}

SoundService& SoundService::Instance(engine::Engine& engine, platform::Preferences& preferences) {
    SoundServiceSlot& slot = engine.Services().Get<SoundServiceSlot>();
    if (!slot.service) {
        // The preferences count only on the call that makes the service; later calls return the
        // existing one and ignore the argument.
        slot.service = std::make_unique<SoundService>(engine, preferences);
    }
    return *slot.service;
}

SoundService& SoundService::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    SoundServiceSlot* slot = engine ? engine->Services().Find<SoundServiceSlot>() : nullptr;
    if (!slot || !slot->service) {
        throw std::logic_error("SoundService used before the start-up made it");
    }
    return *slot->service;
}

void SoundService::PollClipTable() {
    if (!m_clipTableRequest.IsDone()) {
        return;
    }
    // Polling stops before the result is examined, so a missing table is reported once and not
    // again on each frame.
    m_polling = false;
    m_engine.RemoveStageHandler(m_pollToken);
    m_audioClips = m_clipTableRequest.Get<AudioReferences>();
    if (!m_audioClips) {
        // Without the table every request keeps answering "not loaded yet".
        logging::Logger::Instance().Error("SoundService: the clip table \"audio_references\" is missing.");
        return;
    }
    // The flag is set before the callback runs, so the callback can already play sounds. A
    // callback registered after this point is only stored, and a failed load does not call it.
    b_initialized = true;
    if (m_onInitCompleted) {
        m_onInitCompleted();
    }
}

// Works on the listener, so it also mutes sources that are already playing, without stopping them;
// music that is still running is heard again once the switch is back on.
void SoundService::ApplyListenerVolume() { engine::AudioListener::Of(m_engine).SetVolume(b_enabled ? 1.f : 0.f); }

void SoundService::SetEnabled(bool enabled) {
    b_enabled = enabled;
    m_preferences.SetInt(k_soundPreference, enabled ? 1 : 0);
    ApplyListenerVolume();
}

// Reuses an idle source, else adds one while the list holds fewer than MAX_AUDIOSOURCES, else
// warns and returns null. With sources 0 and 2 idle and 1 playing, source 2 is returned.
engine::AudioSource* SoundService::FindFreeSource(std::string_view what) {
    engine::AudioSource* idle = nullptr;
    for (const engine::Ref<engine::AudioSource>& source : m_sourceList) {
        if (source && !source->IsPlaying()) {
            idle = source.Get();  // the last idle one wins
        }
    }
    if (idle) {
        return idle;
    }
    if (m_sourceList.size() < static_cast<std::size_t>(MAX_AUDIOSOURCES) && m_sourceGO) {
        engine::AudioSource& added = m_sourceGO->AddComponent<engine::AudioSource>();
        added.SetPlayOnAwake(false);
        m_sourceList.emplace_back(added);
        return &added;
    }
    logging::Logger::Instance().Warning("SoundService: Couldn't play audio: " + std::string(what) +
                                        ". Simultaneous audio limit exceeded (" + std::to_string(MAX_AUDIOSOURCES) +
                                        ")");
    return nullptr;
}

void SoundService::Play(engine::Ref<engine::AudioSource>& source, ClipType type) {
    if (source) {
        PlayOn(*source, type);
    }
}

void SoundService::Play(ClipType type) {
    if (engine::AudioSource* source = FindFreeSource(ClipTypeName(type))) {
        PlayOn(*source, type);
    }
}

void SoundService::Play(std::string_view path) {
    if (engine::AudioSource* source = FindFreeSource(path)) {
        PlayPathOn(*source, path);
    }
}

void SoundService::PlayOn(engine::AudioSource& source, ClipType type) {
    if (!b_initialized) {
        logging::Logger::Instance().Error("SoundService: sounds are not loaded yet.");
        return;
    }
    if (!b_enabled) {
        return;
    }
    // A linear search in which the first entry with the type wins; a later duplicate is never
    // reached.
    for (const AudioClipRef& entry : m_audioClips->AudioClipsArray) {
        if (entry.Id == type) {
            source.SetClip(entry.Clip);
            source.SetVolume(k_clipTypeVolume);
            source.Play();
            return;
        }
    }
    logging::Logger::Instance().Warning("SoundService: ClipType not found for: " + ClipTypeName(type));
}

void SoundService::PlayPathOn(engine::AudioSource& source, std::string_view path) {
    if (!b_initialized) {
        logging::Logger::Instance().Error("SoundService: sounds are not loaded yet.");
        return;
    }
    if (!b_enabled) {
        return;
    }
    std::shared_ptr<engine::AudioClip> clip;
    // The cache is filled by CacheGameSound alone: a clip loaded here on a miss is not added. An
    // entry holding a null clip counts as a hit and ends in the warning below, without another
    // load.
    if (auto cached = CachedSounds.find(path); cached != CachedSounds.end()) {
        clip = cached->second;
    } else {
        clip = m_engine.Resources().Load<engine::AudioClip>(path);
    }
    if (!clip) {
        logging::Logger::Instance().Warning("SoundService: Clip (string) not found for: " + std::string(path));
        return;
    }
    source.SetClip(std::move(clip));
    source.Play();
}

// The list must not be empty, or `size() - 1` wraps and at() throws; both callers check first. A
// picker set from outside may return too large an index, which is cut to the last variant: 5 in a
// list of 3 becomes 2.
const std::string& SoundService::Pick(const SoundKeyList& keys) {
    const std::size_t index = m_picker(keys.size());
    return keys.at(index < keys.size() ? index : keys.size() - 1);
}

void SoundService::Play(const SoundKeyList& keys) {
    if (!keys.empty()) {
        Play(std::string_view(Pick(keys)));
    }
}

// The gate applies to the path picked, not to the list, so two calls in quick succession can both
// sound if they pick different variants.
void SoundService::PlayGated(const SoundKeyList& keys) {
    if (!keys.empty()) {
        PlayGated(std::string_view(Pick(keys)));
    }
}

// For example, a summed time of 0.0999999999 s gives 99.9999999 ms, which the bias lifts to 100
// where a bare floor would give 99.
std::int64_t SoundService::NowMilliseconds() const {
    // The small bias keeps a time that is a whole millisecond in decimal from
    // reading one lower after the binary sum of frame times.
    return static_cast<std::int64_t>(std::floor(m_engine.Clock().UnscaledTimeAsDouble() * 1000.0 + 1e-6));
}

// After a pass at 1000 ms, a request at 1099 is dropped and one at 1100 passes. A dropped request
// leaves the stored time alone, so a steady stream of requests still gets through at intervals.
void SoundService::PlayGated(std::string_view path) {
    const std::int64_t now = NowMilliseconds();
    auto gated = GatedSounds.find(path);
    if (gated != GatedSounds.end() && now < gated->second + k_gateMilliseconds) {
        return;
    }
    // The time is stored before playing, so the gate closes even if Play then drops the request.
    GatedSounds.insert_or_assign(std::string(path), now);
    Play(path);
}

// The caller owns the index and sets it back to 0 to start over. From 0, a list of three plays 0,
// 1, 2, 2 and so on. The index moves on even when the sound itself is dropped.
void SoundService::PlayCyclically(const SoundKeyList& keys, int& audioPointer) {
    if (audioPointer < 0 || static_cast<std::size_t>(audioPointer) >= keys.size()) {
        return;
    }
    Play(std::string_view(keys[static_cast<std::size_t>(audioPointer)]));
    if (static_cast<std::size_t>(audioPointer) + 1 < keys.size()) {
        ++audioPointer;
    }
}

// There is one music source, so a new type replaces the current clip. A request made while the
// switch is off is dropped, not remembered, and must be repeated after switching on.
void SoundService::PlayMusic(ClipType type) {
    if (m_musicSource) {
        PlayOn(*m_musicSource, type);
    }
}

void SoundService::StopMusic() {
    if (m_musicSource) {
        m_musicSource->Stop();
    }
}

void SoundService::CacheGameSound() {
    for (const SoundKeyList* group : GameSounds) {
        for (const std::string& path : *group) {
            if (CachedSounds.find(path) != CachedSounds.end()) {
                continue;
            }
            // The try block sits inside the loop so that a path that throws is logged and the
            // remaining ones are still cached.
            try {
                CachedSounds.emplace(path, m_engine.Resources().Load<engine::AudioClip>(path));
            } catch (const std::exception& error) {
                logging::Console::WriteLine("Could not cache the audio " + path);
                logging::Console::WriteLine(error.what());
            }
        }
    }
}

void SoundService::FreeGameSound() {
    logging::Console::WriteLine("Freeing game sounds...");
    for (const SoundKeyList* group : GameSounds) {
        for (const std::string& path : *group) {
            auto cached = CachedSounds.find(path);
            if (cached == CachedSounds.end()) {
                logging::Console::WriteLine("The sound " + path + " is not in the cache!");
                logging::Console::WriteLine("Could not free the audio " + path);
                logging::Console::WriteLine("The given key '" + path + "' was not present in the dictionary.");
                continue;
            }
            if (!cached->second) {
                // An absent clip has no data to free; its entry stays.
                logging::Console::WriteLine("Could not free the audio " + path);
                logging::Console::WriteLine("the cached clip is absent");
                continue;
            }
            // The erase comes last because the entry supplies the clip being unloaded. `path`
            // belongs to the sound list, not to the map key, so it stays valid throughout.
            cached->second->UnloadAudioData();
            m_engine.Resources().Release(path);
            CachedSounds.erase(cached);
        }
    }
}

void SoundService::RemoveUnusedChannels() {
    // Runs backwards because an erase shifts only the elements behind it, which have been visited
    // already. References whose source is gone are dropped too. The list may end up empty;
    // FindFreeSource then adds a source on the next request.
    for (std::size_t i = m_sourceList.size(); i-- > 0;) {
        engine::AudioSource* source = m_sourceList[i].Get();
        if (source && source->IsPlaying()) {
            continue;
        }
        if (source) {
            m_engine.Destroy(source);
        }
        m_sourceList.erase(m_sourceList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace shell
