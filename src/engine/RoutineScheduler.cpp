/*
 * Steps coroutines through the stages of a frame. Start runs a routine to its first wait; each
 * wait comes back through OnSuspend, which records the innermost frame and the wait, and
 * ResumeReady or ResumeEndOfFrame continues it once that wait is over. Finish ends a routine and
 * destroys its frames, but the state object stays in m_routines until Sweep runs with no resume on
 * the stack, so references to it hold until then.
 */
#include "engine/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/Engine.h"
#include "logging/Logger.h"

namespace engine {

// ---------------------------------------------------------------- handle and frame hooks

bool RoutineHandle::IsRunning() const {
    const RoutineState* state = m_state.Get();
    return state != nullptr && !state->IsFinished();
}

std::string RoutineHandle::Name() const {
    const RoutineState* state = m_state.Get();
    return state != nullptr ? state->Name() : std::string{};
}

namespace detail {

void SuspendOn(RoutineState& state, std::coroutine_handle<> frame, WaitSpec spec) {
    state.m_scheduler->OnSuspend(state, frame, std::move(spec));
}

// Called when a nested routine starts and when it ends, so that m_frame follows the innermost
// frame both ways.
void SetRunningFrame(RoutineState& state, std::coroutine_handle<> frame) { state.m_frame = frame; }

// Only sets the flag: the frame is just reaching its final suspension here, and Resume calls
// Finish once control is back.
void MarkTopLevelFinished(RoutineState& state) { state.m_finished = true; }

}  // namespace detail

// ---------------------------------------------------------------- scheduler

RoutineScheduler::~RoutineScheduler() {
    for (const auto& state : m_routines) {
        if (!state->m_finished) {
            Finish(*state);
        }
    }
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, std::string name) {
    auto owned = std::make_unique<RoutineState>();
    RoutineState& state = *owned;
    m_engine.Register(state);
    state.m_scheduler = this;
    state.m_owner = Ref<Component>(owner);
    state.m_ownerAddress = &owner;
    state.m_name = std::move(name);
    state.m_top = std::move(routine);
    // Must precede the first resume, since each awaiter copies this pointer from the promise. The
    // routine has to hold a frame, because the promise is reached without a check.
    state.m_top.m_handle.promise().state = &state;
    state.m_frame = state.m_top.m_handle;
    m_routines.push_back(std::move(owned));
    // Taken before the first run, which may already end the routine; the handle then simply reads
    // as not running.
    RoutineHandle handle{Ref<RoutineState>(state)};
    // Runs at once up to its first wait, like a call.
    Resume(state);
    return handle;
}

void RoutineScheduler::OnSuspend(RoutineState& state, std::coroutine_handle<> frame, detail::WaitSpec spec) {
    const FrameClock& clock = m_engine.Clock();
    const std::int64_t frameCount = clock.FrameCount();
    state.m_frame = frame;
    // IsReady compares against this frame number, which is what makes even a wait of 0 s last
    // until the next frame.
    state.m_suspendFrame = frameCount;
    const double seconds = spec.seconds > 0.f ? static_cast<double>(spec.seconds) : 0.0;  // negative and NaN: no wait beyond the frame
    if (spec.kind == detail::WaitKind::ScaledSeconds) {
        // A wait of 0.5 s begun at time 10.0 ends at 10.5, on the scaled clock here and on the
        // unscaled one below.
        state.m_resumeAt = clock.TimeAsDouble() + seconds;
    } else if (spec.kind == detail::WaitKind::RealSeconds) {
        state.m_resumeAt = clock.UnscaledTimeAsDouble() + seconds;
    } else if (spec.kind == detail::WaitKind::EndOfFrame) {
        // The end of this frame if it is still ahead, else of the next one.
        const bool endStillAhead = m_engine.InTick() && m_engine.CurrentPhase() < Engine::Phase::EndOfFrame;
        // Awaited in frame 20 before the end-of-frame phase, the target is 20; during that phase
        // or outside a tick it is 21.
        state.m_endOfFrameTarget = endStillAhead ? frameCount : frameCount + 1;
    }
    state.m_wait = std::move(spec);
}

void RoutineScheduler::Stop(const RoutineHandle& routine) {
    if (RoutineState* state = routine.m_state.Get()) {
        Stop(*state);
    }
}

void RoutineScheduler::Stop(RoutineState& state) {
    if (state.m_finished) {
        return;
    }
    // Destroying a coroutine that is not suspended is undefined behaviour, so Resume acts on the
    // request after the frame has given control back.
    if (state.m_running) {
        // Its frame is on the stack: it ends when it next waits.
        state.m_stopRequested = true;
        return;
    }
    Finish(state);
}

void RoutineScheduler::StopNamed(const Component& owner, std::string_view name) {
    // By index: stopping runs frame destructors, which may start routines.
    for (std::size_t i = 0; i < m_routines.size(); ++i) {
        // The size is read again on each turn, so a matching routine started by a destructor
        // during this walk is stopped too.
        RoutineState& state = *m_routines[i];
        if (state.m_ownerAddress == &owner && state.m_name == name) {
            Stop(state);
        }
    }
}

void RoutineScheduler::StopAllOwnedBy(const Component& owner) {
    for (std::size_t i = 0; i < m_routines.size(); ++i) {
        RoutineState& state = *m_routines[i];
        if (state.m_ownerAddress == &owner) {
            Stop(state);
        }
    }
}

// Refs rather than pointers, so that a routine ended during a walk reads as null. Routines started
// during the walk are not in the list and wait for a later pass.
std::vector<Ref<RoutineState>> RoutineScheduler::Snapshot() const {
    std::vector<Ref<RoutineState>> result;
    result.reserve(m_routines.size());
    for (const auto& state : m_routines) {
        if (!state->m_finished) {
            result.emplace_back(state.get());
        }
    }
    return result;
}

bool RoutineScheduler::IsReady(RoutineState& state) {
    const Component* owner = state.m_owner.Get();
    // A routine whose owner is gone or going is not resumed again; it keeps its frame until
    // something stops it.
    if (owner == nullptr || owner->IsDestroyPending()) {
        return false;
    }
    const FrameClock& clock = m_engine.Clock();
    // Tested before the wait itself, so a condition is not called in the frame that began waiting
    // on it.
    if (clock.FrameCount() <= state.m_suspendFrame) {
        return false;
    }
    const detail::WaitSpec& wait = state.m_wait;
    switch (wait.kind) {
        case detail::WaitKind::None:
        case detail::WaitKind::NextFrame:
            return true;
        case detail::WaitKind::ScaledSeconds:
            // The epsilon lets the wait end in a frame whose summed time falls just short of the
            // target through rounding.
            return clock.TimeAsDouble() + FrameClock::k_timeEpsilon >= state.m_resumeAt;
        case detail::WaitKind::RealSeconds:
            return clock.UnscaledTimeAsDouble() + FrameClock::k_timeEpsilon >= state.m_resumeAt;
        case detail::WaitKind::EndOfFrame:
            // Left to ResumeEndOfFrame, which checks the target frame.
            return false;
        case detail::WaitKind::Until:
            // An empty condition ends the wait, here and for While; calling an empty std::function
            // would throw.
            return !wait.condition || wait.condition();
        case detail::WaitKind::While:
            return !wait.condition || !wait.condition();
        case detail::WaitKind::Routine:
            return !wait.routine.IsRunning();
        case detail::WaitKind::Operation:
            return wait.operation.IsDone();
    }
    return true;
}

void RoutineScheduler::ResumeReady() {
    for (const Ref<RoutineState>& ref : Snapshot()) {
        RoutineState* state = ref.Get();
        // A routine resumed earlier in this pass may have stopped this one.
        if (state == nullptr || state->m_finished || state->m_running) {
            continue;
        }
        bool ready = false;
        // A wait condition runs on the scheduler's side, so the routine cannot catch what it
        // throws. That routine is ended and the rest of the pass goes on.
        try {
            ready = IsReady(*state);
        } catch (...) {
            LogException(*state, std::current_exception());
            Finish(*state);
            continue;
        }
        if (ready) {
            Resume(*state);
        }
    }
    Sweep();
}

void RoutineScheduler::ResumeEndOfFrame() {
    const std::int64_t frame = m_engine.Clock().FrameCount();
    for (const Ref<RoutineState>& ref : Snapshot()) {
        RoutineState* state = ref.Get();
        if (state == nullptr || state->m_finished || state->m_running || state->m_wait.kind != detail::WaitKind::EndOfFrame ||
            state->m_endOfFrameTarget > frame) {
            continue;
        }
        const Component* owner = state->m_owner.Get();
        if (owner != nullptr && !owner->IsDestroyPending()) {
            Resume(*state);
        }
    }
    Sweep();
}

void RoutineScheduler::Resume(RoutineState& state) {
    if (state.m_finished || state.m_running) {
        return;
    }
    state.m_running = true;
    // Cleared before resuming because OnSuspend stores the next wait during the resume; clearing
    // it afterwards would lose that wait.
    state.m_wait = {};
    // While the depth is above zero Sweep does nothing, which keeps this state alive for the lines
    // after the resume.
    ++m_resumeDepth;
    state.m_frame.resume();
    --m_resumeDepth;
    state.m_running = false;
    // The promise stores what the body throws, so resume() itself returns normally. A child's
    // exception is rethrown in its parent first, so only one that no level caught arrives here.
    if (std::exception_ptr exception = state.m_top.m_handle.promise().exception) {
        LogException(state, exception);
        state.m_finished = true;
    }
    if (state.m_finished || state.m_stopRequested) {
        Finish(state);
    }
}

void RoutineScheduler::Finish(RoutineState& state) {
    state.m_finished = true;
    state.m_stopRequested = false;
    state.m_wait = {};
    state.m_frame = {};
    // Handles read "not running" before the frame goes: its destructors may look.
    state.Unregister();
    // Moved to a local so the state is already marked ended and empty when the frame's destructors
    // run at the closing brace. Nested frames go too, each owned by the awaiter in its parent.
    Routine frame = std::move(state.m_top);
}

void RoutineScheduler::LogException(const RoutineState& state, std::exception_ptr exception) const {
    std::string what = "unknown exception";
    try {
        // Rethrowing is the way to reach the object behind an exception_ptr; what is not a
        // std::exception keeps the default text.
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    const Component* owner = state.m_owner.Get();
    const std::string ownerText = owner != nullptr ? "'" + owner->GetGameObject().Path() + "' (" + owner->TypeName() + ")" : "a destroyed component";
    const std::string nameText = state.m_name.empty() ? "(unnamed)" : "'" + state.m_name + "'";
    logging::Logger::Instance().Exception("Routine " + nameText + " on " + ownerText + " stopped by an exception: " + what);
}

void RoutineScheduler::Sweep() {
    if (m_resumeDepth > 0) {
        return;
    }
    // Finished alone is not enough: a routine that has run to its end still owns its frame until
    // Finish takes it.
    std::erase_if(m_routines, [](const auto& state) { return state->m_finished && !state->m_top.IsValid(); });
}

}  // namespace engine
