#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Event.h"

namespace engine {

class AnimationState;

// One animation played (or queued) on a track of an AnimationState. Times are
// track seconds: real seconds times the graphic's and the entry's time scales.
class TrackEntry {
public:
    TrackEntry(const TrackEntry&) = delete;
    TrackEntry& operator=(const TrackEntry&) = delete;

    int TrackIndex() const { return m_trackIndex; }
    const std::string& AnimationName() const { return m_animationName; }
    // The animation's duration in seconds.
    float AnimationEnd() const { return m_animationEnd; }
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    // 1 plays at normal speed, 2 twice as fast, 0 stands still; negative or
    // not-a-number scales are taken as 0.
    float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale > 0.f ? scale : 0.f; }
    // Track seconds played so far; past the end for a finished once-entry.
    double TrackTime() const { return m_trackTime; }
    // Queued: the previous entry's track time at which this one takes over.
    // Current: track seconds still to wait before it starts to play.
    double Delay() const { return m_delay; }
    // A once-entry that reached its end, or a looping one that finished a loop.
    bool IsComplete() const { return m_completions > 0; }
    int Completions() const { return m_completions; }

    // Raised from the frame loop when the entry reaches its end (a once-entry,
    // once) or finishes a loop (a looping one, once per loop), before the
    // state's own OnComplete.
    Event<TrackEntry&> OnComplete;

private:
    friend class AnimationState;

    TrackEntry(int trackIndex, std::string animationName, float animationEnd, bool loop)
        : m_trackIndex(trackIndex), m_animationName(std::move(animationName)), m_animationEnd(animationEnd), m_loop(loop) {}

    int m_trackIndex;
    std::string m_animationName;
    float m_animationEnd;
    bool m_loop;
    float m_timeScale = 1.f;
    double m_trackTime = 0.0;
    double m_delay = 0.0;
    int m_completions = 0;
    std::int64_t m_startFrame = -1;  // frame of the request; it plays from the next one
};

// A weak handle to a track entry: it reads null once the entry has left its
// track (replaced, cleared, or its skeleton destroyed).
class TrackEntryRef {
public:
    TrackEntryRef() = default;

    TrackEntry* Get() const { return m_entry.lock().get(); }
    TrackEntry* operator->() const {
        TrackEntry* entry = Get();
        assert(entry != nullptr && "TrackEntryRef: the entry has left its track");
        return entry;
    }
    explicit operator bool() const { return !m_entry.expired(); }

private:
    friend class AnimationState;
    explicit TrackEntryRef(const std::shared_ptr<TrackEntry>& entry) : m_entry(entry) {}

    std::weak_ptr<TrackEntry> m_entry;
};

}  // namespace engine
