#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/effects/SkeletonData.h"
#include "engine/effects/TrackEntry.h"

namespace engine {

class FrameClock;

// The animation tracks of one skeleton: each track plays one entry at a time
// and may queue more behind it. Entries of higher tracks would be layered on
// top by a renderer; headless, tracks are independent timelines. Advanced by
// its SkeletonGraphic from the frame loop, which raises the completion events.
//
// Unknown animation names are logged as warnings and change nothing: the
// current animation keeps playing and the answer is an empty handle.
class AnimationState {
public:
    // Track indices run from 0 to k_maxTracks - 1.
    static constexpr int k_maxTracks = 16;

    // `owner` names the skeleton in log lines.
    AnimationState(std::shared_ptr<const SkeletonData> data, const FrameClock& clock, std::string owner);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const std::shared_ptr<const SkeletonData>& Data() const { return m_data; }

    // Plays the animation on the track at once, dropping the current entry
    // (without a completion) and everything queued.
    TrackEntryRef SetAnimation(int trackIndex, std::string_view animationName, bool loop);
    // Queues the animation after the last entry of the track. A positive delay
    // is the previous entry's track time at which this one takes over; 0 or
    // less counts from the previous entry's end (for a looping one: the end of
    // its loop under way), so -0.2 starts it 0.2 s before that end. On an
    // empty track the entry plays at once, after a positive delay.
    TrackEntryRef AddAnimation(int trackIndex, std::string_view animationName, bool loop, float delay);
    // The entry playing on the track; empty when there is none.
    TrackEntryRef GetCurrent(int trackIndex) const;
    std::size_t QueuedCount(int trackIndex) const;
    // Removes every entry, raising nothing.
    void ClearTracks();
    void ClearTrack(int trackIndex);

    // Raised after the entry's own OnComplete, for every entry of every track.
    Event<TrackEntry&> OnComplete;

    // `seconds` of scaled time (already times the graphic's time scale).
    void Update(double seconds, std::int64_t frame);

private:
    friend class SkeletonGraphic;

    struct Track {
        std::shared_ptr<TrackEntry> current;
        std::deque<std::shared_ptr<TrackEntry>> queue;
    };

    // SetAnimation as if asked for in `requestFrame`.
    TrackEntryRef SetAnimationAsOf(int trackIndex, std::string_view animationName, bool loop, std::int64_t requestFrame);
    std::shared_ptr<TrackEntry> MakeEntry(int trackIndex, std::string_view animationName, bool loop, const char* operation);
    Track* TrackAt(int trackIndex, bool create);
    void UpdateTrack(int trackIndex, double seconds, std::int64_t frame);
    // False when a handler replaced or cleared the entry, which ends the track's pass.
    bool RaiseCompletions(int trackIndex, const std::shared_ptr<TrackEntry>& entry, double from, double to);
    bool IsCurrent(int trackIndex, const std::shared_ptr<TrackEntry>& entry) const;

    std::shared_ptr<const SkeletonData> m_data;
    const FrameClock& m_clock;
    std::string m_owner;
    std::vector<Track> m_tracks;
};

}  // namespace engine
