/*
 * Plays animations on numbered tracks, each with one current entry and a queue of followers.
 * SetAnimation and AddAnimation build entries through MakeEntry; Update then advances each track,
 * raises completions and passes left-over time on to the follower. Handlers run in the middle of
 * that update and may replace, queue or clear entries, so the code looks the track up again after
 * calling them. Delays and track times are in the entry's scaled time, while the time handed from
 * entry to entry is in real seconds.
 */
#include "engine/effects/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/FrameClock.h"
#include "engine/effects/TimedEffect.h"
#include "logging/Logger.h"

namespace engine {

namespace {

// Entry switches per track and pass, so that a queue of zero-length entries
// cannot hold up the frame.
constexpr int k_maxSwitchesPerPass = 64;
// Loop completions raised per entry and pass; a longer frame skips the rest.
constexpr double k_maxLoopsPerPass = 1000.0;

// The track time at which an entry queued behind `entry` with no delay takes
// over: its end, or for a looping entry the end of the loop under way.
double TrackComplete(const TrackEntry& entry) {
    const double duration = entry.AnimationEnd();
    if (duration > 0.0) {
        if (entry.Loop()) {
            // With a duration of 2 and a track time of 3 this gives 2 * (1 + 1) = 4. The slack
            // makes a time that rounding left just short of a loop's end count as the next loop.
            return duration * (1.0 + std::floor(entry.TrackTime() / duration + k_effectTimeSlack));
        }
        if (entry.TrackTime() < duration) {
            return duration;
        }
    }
    // A zero-length entry, or one already past its end, is complete now, so the follower can take
    // over at once.
    return entry.TrackTime();
}

}  // namespace

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data, const FrameClock& clock, std::string owner)
    : m_data(std::move(data)), m_clock(clock), m_owner(std::move(owner)) {}

// ---------------------------------------------------------------- requests

std::shared_ptr<TrackEntry> AnimationState::MakeEntry(int trackIndex, std::string_view animationName, bool loop,
                                                      const char* operation) {
    // Both failures return null before any track is touched, so a rejected request leaves playback
    // and queue as they were.
    if (trackIndex < 0 || trackIndex >= k_maxTracks) {
        logging::Logger::Instance().Error(m_owner + ": " + operation + " on track " + std::to_string(trackIndex) +
                                          ", outside 0.." + std::to_string(k_maxTracks - 1) + "; ignored");
        return nullptr;
    }
    // Missing skeleton data is handled like an unknown animation name.
    const SkeletonAnimationInfo* animation = m_data ? m_data->FindAnimation(animationName) : nullptr;
    if (animation == nullptr) {
        logging::Logger::Instance().Warning(m_owner + ": " + operation + ": animation not found: " +
                                            std::string(animationName) + "; the current one keeps playing");
        return nullptr;
    }
    return std::shared_ptr<TrackEntry>(
        new TrackEntry(trackIndex, animation->name, std::max(0.f, animation->duration), loop));
}

// Creating a track also creates the empty ones below it: asking for track 3 when only track 0
// exists adds 1, 2 and 3. Don't keep the pointer across calls that may add or clear tracks.
AnimationState::Track* AnimationState::TrackAt(int trackIndex, bool create) {
    if (trackIndex < 0 || trackIndex >= k_maxTracks) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(trackIndex);
    if (index >= m_tracks.size()) {
        if (!create) {
            return nullptr;
        }
        m_tracks.resize(index + 1);
    }
    return &m_tracks[index];
}

TrackEntryRef AnimationState::SetAnimation(int trackIndex, std::string_view animationName, bool loop) {
    return SetAnimationAsOf(trackIndex, animationName, loop, m_clock.FrameCount());
}

TrackEntryRef AnimationState::SetAnimationAsOf(int trackIndex, std::string_view animationName, bool loop,
                                               std::int64_t requestFrame) {
    std::shared_ptr<TrackEntry> entry = MakeEntry(trackIndex, animationName, loop, "SetAnimation");
    if (!entry) {
        return {};
    }
    // UpdateTrack holds an entry back while its start frame is not below the frame being updated,
    // so passing an earlier frame lets it play in the current pass.
    entry->m_startFrame = requestFrame;
    // MakeEntry has already checked the index, so TrackAt cannot return null here.
    Track& track = *TrackAt(trackIndex, true);
    // Queued delays refer to the track time of the entry being replaced, so the queue goes with
    // it.
    track.queue.clear();
    track.current = entry;
    return TrackEntryRef(entry);
}

TrackEntryRef AnimationState::AddAnimation(int trackIndex, std::string_view animationName, bool loop, float delay) {
    std::shared_ptr<TrackEntry> entry = MakeEntry(trackIndex, animationName, loop, "AddAnimation");
    if (!entry) {
        return {};
    }
    Track& track = *TrackAt(trackIndex, true);
    const double given = std::isfinite(delay) ? static_cast<double>(delay) : 0.0;
    // On an idle track the entry becomes current at once, and its delay is a wait before it
    // starts. There is no earlier entry to count back from, so a negative delay becomes 0.
    if (!track.current) {
        entry->m_startFrame = m_clock.FrameCount();
        entry->m_delay = std::max(0.0, given);
        track.current = entry;
        return TrackEntryRef(entry);
    }
    const TrackEntry& last = track.queue.empty() ? *track.current : *track.queue.back();
    // A positive delay is the previous entry's track time at which to switch. Zero or less counts
    // from that entry's completion: after a single play of 2 seconds, -0.5 switches at 1.5.
    entry->m_delay = given > 0.0 ? given : std::max(0.0, given + TrackComplete(last));
    track.queue.push_back(entry);
    return TrackEntryRef(entry);
}

TrackEntryRef AnimationState::GetCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= m_tracks.size()) {
        return {};
    }
    const std::shared_ptr<TrackEntry>& current = m_tracks[static_cast<std::size_t>(trackIndex)].current;
    return current ? TrackEntryRef(current) : TrackEntryRef();
}

std::size_t AnimationState::QueuedCount(int trackIndex) const {
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= m_tracks.size()) {
        return 0;
    }
    return m_tracks[static_cast<std::size_t>(trackIndex)].queue.size();
}

void AnimationState::ClearTracks() { m_tracks.clear(); }

void AnimationState::ClearTrack(int trackIndex) {
    // Looks the track up without creating it, so clearing an unused track adds nothing. The
    // emptied track keeps its place, unlike in ClearTracks.
    if (Track* track = TrackAt(trackIndex, false)) {
        track->current.reset();
        track->queue.clear();
    }
}

// ---------------------------------------------------------------- frame loop

bool AnimationState::IsCurrent(int trackIndex, const std::shared_ptr<TrackEntry>& entry) const {
    return static_cast<std::size_t>(trackIndex) < m_tracks.size() &&
           m_tracks[static_cast<std::size_t>(trackIndex)].current == entry;
}

void AnimationState::Update(double seconds, std::int64_t frame) {
    // Handlers may add tracks (or clear them all): walk by index, re-reading the size.
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        UpdateTrack(static_cast<int>(i), seconds, frame);
    }
}

void AnimationState::UpdateTrack(int trackIndex, double seconds, std::int64_t frame) {
    double remaining = std::max(0.0, seconds);  // real seconds left for this track
    for (int step = 0; step < k_maxSwitchesPerPass; ++step) {
        Track* track = TrackAt(trackIndex, false);
        if (track == nullptr || !track->current) {
            return;
        }
        // Kept alive through the handlers, which may replace it on its track.
        const std::shared_ptr<TrackEntry> entry = track->current;
        if (entry->m_startFrame >= frame) {
            return;  // asked for in this frame: it plays from the next one
        }
        const double scale = entry->m_timeScale;
        double trackSeconds = remaining * scale;
        if (entry->m_delay > 0.0) {
            // The wait is used up in scaled time: a delay of 0.5 after 0.2 seconds at scale 1
            // leaves 0.3. The slack ends a wait that rounding left a hair short.
            if (trackSeconds < entry->m_delay - k_effectTimeSlack) {
                entry->m_delay -= trackSeconds;
                return;
            }
            // Time beyond the wait is played in the same pass, so a start is not put off to the
            // next frame.
            trackSeconds = std::max(0.0, trackSeconds - entry->m_delay);
            entry->m_delay = 0.0;
        }
        const double from = entry->m_trackTime;
        const double to = from + trackSeconds;
        const std::shared_ptr<TrackEntry> next = track->queue.empty() ? nullptr : track->queue.front();
        const bool switching = next && next->m_delay <= to + k_effectTimeSlack;
        // The maximum keeps track time from running backwards when the follower's switch time has
        // already passed.
        const double reached = switching ? std::max(from, next->m_delay) : to;
        // Stored before the completions are raised, so handlers read the time reached in this
        // step.
        entry->m_trackTime = reached;
        if (!RaiseCompletions(trackIndex, entry, from, reached) || !switching) {
            return;
        }
        // A handler may have cleared the tracks or changed the queue; the switch goes ahead only
        // if the same follower is still first.
        track = TrackAt(trackIndex, false);
        if (track == nullptr || track->queue.empty() || track->queue.front() != next) {
            return;
        }
        track->queue.pop_front();
        // The delay has served as the switch time; left in place, the next step would treat it as
        // a wait. With 1 real second at scale 2, track time 1.5 and a switch at 2, `to` is 3.5 and
        // the follower gets 1.5 / 2 = 0.75 seconds.
        next->m_delay = 0.0;
        track->current = next;
        // The next entry takes over the real time the previous one had left.
        remaining = scale > 0.0 ? std::max(0.0, to - reached) / scale : 0.0;
    }
}

// Returns false when a handler has taken the entry off its track, which tells UpdateTrack to stop.
bool AnimationState::RaiseCompletions(int trackIndex, const std::shared_ptr<TrackEntry>& entry, double from, double to) {
    const double duration = entry->m_animationEnd;
    double count = 0.0;
    if (entry->m_loop) {
        if (duration > 0.0) {
            // Counts the loop ends crossed: duration 2, from 1.5 to 4.5, gives 2 - 0 = 2. The
            // slack is in both terms, so an end counted early in one pass is not counted again in
            // the next.
            count = std::floor(to / duration + k_effectTimeSlack) - std::floor(from / duration + k_effectTimeSlack);
        } else {
            // A zero-length loop has no ends to count, so it completes once per call in which time
            // moved.
            count = to > from ? 1.0 : 0.0;
        }
    } else if (entry->m_completions == 0 && to >= duration - k_effectTimeSlack) {
        // An entry that does not loop completes once; the check on earlier completions keeps later
        // passes from raising it again.
        count = 1.0;
    }
    count = std::min(count, k_maxLoopsPerPass);
    for (double i = 0.0; i < count; i += 1.0) {
        // Stops at the largest int, since going past it would be undefined behaviour.
        if (entry->m_completions < std::numeric_limits<int>::max()) {
            ++entry->m_completions;
        }
        // The state's listeners hear of the completion even when the entry's
        // own handler has already replaced the entry.
        entry->OnComplete.Invoke(*entry);
        OnComplete.Invoke(*entry);
        // Completions still due in this pass are dropped once the entry is no longer current.
        if (!IsCurrent(trackIndex, entry)) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
