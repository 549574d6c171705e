#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "engine/AsyncOperation.h"
#include "engine/Ref.h"

namespace engine {

class RoutineState;

// What a routine can wait for (`co_await WaitForSeconds{0.5f};`). Every wait
// except a nested routine lasts at least one frame: a wait of 0 s, a condition
// that already holds or an operation already done resume on the next frame.
struct WaitForSeconds {
    float seconds = 0.f;  // scaled game time: stands still at time scale 0
};
struct WaitForSecondsRealtime {
    float seconds = 0.f;  // unscaled time
};
struct NextFrame {};
// Resumes after the frame's updates, routines, timers, tweens and layout,
// before deferred destroys.
struct WaitForEndOfFrame {};
// Await a named wait (`WaitUntil ready{...}; co_await ready;`) when its condition
// captures anything that owns memory: GCC 12 destroys a braced temporary written
// inside the co_await expression a second time.
struct WaitUntil {
    std::function<bool()> condition;  // checked once per frame
};
struct WaitWhile {
    std::function<bool()> condition;
};

// A routine started on a component. Waiting for it (`co_await handle`) resumes
// once it has ended, however it ended.
class RoutineHandle {
public:
    RoutineHandle() = default;

    bool IsRunning() const;
    // Empty once the routine has ended.
    std::string Name() const;
    bool operator==(const RoutineHandle&) const = default;

private:
    friend class RoutineScheduler;
    explicit RoutineHandle(Ref<RoutineState> state) : m_state(std::move(state)) {}

    Ref<RoutineState> m_state;
};

namespace detail {

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, Until, While, Routine, Operation };

struct WaitSpec {
    WaitKind kind = WaitKind::None;
    float seconds = 0.f;
    std::function<bool()> condition;
    RoutineHandle routine;
    AsyncOperation operation;
};

// Scheduler side, implemented in RoutineScheduler.cpp.
void SuspendOn(RoutineState& state, std::coroutine_handle<> frame, WaitSpec spec);
void SetRunningFrame(RoutineState& state, std::coroutine_handle<> frame);
void MarkTopLevelFinished(RoutineState& state);

}  // namespace detail

// A resumable routine: a C++20 coroutine returning `Routine`, started with
// `Component::StartCoroutine` and stepped by the frame loop. Write routines as
// member functions of the owning component or as functions taking their
// arguments by value: the routine's frame outlives the statement that made it,
// so a lambda's captures or references to locals would dangle. A routine can
// await another routine directly (`co_await Child();`): the child runs at once,
// as a call would, and its exception reaches the parent.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool IsValid() const { return static_cast<bool>(m_handle); }

private:
    friend class RoutineScheduler;

    struct WaitAwaiter {
        RoutineState* state;
        detail::WaitSpec spec;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> frame) { detail::SuspendOn(*state, frame, std::move(spec)); }
        void await_resume() const noexcept {}
    };

    // Owns the child's frame for as long as the parent waits on it.
    struct ChildAwaiter {
        RoutineState* state;
        Handle child;

        ChildAwaiter(RoutineState* s, Handle c) : state(s), child(c) {}
        ChildAwaiter(ChildAwaiter&& other) noexcept : state(other.state), child(std::exchange(other.child, {})) {}
        ChildAwaiter(const ChildAwaiter&) = delete;
        ChildAwaiter& operator=(const ChildAwaiter&) = delete;
        ChildAwaiter& operator=(ChildAwaiter&&) = delete;
        ~ChildAwaiter() {
            if (child) {
                child.destroy();
            }
        }

        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
            promise_type& promise = child.promise();
            promise.state = state;
            promise.continuation = parent;
            detail::SetRunningFrame(*state, child);
            return child;
        }
        void await_resume() {
            if (child && child.promise().exception) {
                std::rethrow_exception(child.promise().exception);
            }
        }
    };

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle frame) noexcept {
            promise_type& promise = frame.promise();
            if (promise.continuation) {
                detail::SetRunningFrame(*promise.state, promise.continuation);
                return promise.continuation;
            }
            if (promise.state != nullptr) {
                detail::MarkTopLevelFinished(*promise.state);
            }
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        // Only the waits above can be awaited: anything else would resume the
        // routine outside the frame loop.
        WaitAwaiter await_transform(WaitForSeconds wait) { return Make(detail::WaitKind::ScaledSeconds, wait.seconds); }
        WaitAwaiter await_transform(WaitForSecondsRealtime wait) { return Make(detail::WaitKind::RealSeconds, wait.seconds); }
        WaitAwaiter await_transform(NextFrame) { return Make(detail::WaitKind::NextFrame, 0.f); }
        WaitAwaiter await_transform(WaitForEndOfFrame) { return Make(detail::WaitKind::EndOfFrame, 0.f); }
        WaitAwaiter await_transform(WaitUntil wait) {
            WaitAwaiter awaiter = Make(detail::WaitKind::Until, 0.f);
            awaiter.spec.condition = std::move(wait.condition);
            return awaiter;
        }
        WaitAwaiter await_transform(WaitWhile wait) {
            WaitAwaiter awaiter = Make(detail::WaitKind::While, 0.f);
            awaiter.spec.condition = std::move(wait.condition);
            return awaiter;
        }
        WaitAwaiter await_transform(RoutineHandle routine) {
            WaitAwaiter awaiter = Make(detail::WaitKind::Routine, 0.f);
            awaiter.spec.routine = std::move(routine);
            return awaiter;
        }
        WaitAwaiter await_transform(AsyncOperation operation) {
            WaitAwaiter awaiter = Make(detail::WaitKind::Operation, 0.f);
            awaiter.spec.operation = std::move(operation);
            return awaiter;
        }
        ChildAwaiter await_transform(Routine&& child) { return ChildAwaiter(state, std::exchange(child.m_handle, {})); }

    private:
        WaitAwaiter Make(detail::WaitKind kind, float seconds) {
            detail::WaitSpec spec;
            spec.kind = kind;
            spec.seconds = seconds;
            return {state, std::move(spec)};
        }
    };

private:
    explicit Routine(Handle handle) : m_handle(handle) {}
    void Reset() {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }

    Handle m_handle;
};

}  // namespace engine
