#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class Component;
class Engine;
class RoutineScheduler;

// One started routine: its frames, its owner and what it waits for.
class RoutineState final : public EngineObject {
public:
    const std::string& Name() const { return m_name; }
    bool IsFinished() const { return m_finished; }

private:
    friend class RoutineScheduler;
    friend void detail::SuspendOn(RoutineState&, std::coroutine_handle<>, detail::WaitSpec);
    friend void detail::SetRunningFrame(RoutineState&, std::coroutine_handle<>);
    friend void detail::MarkTopLevelFinished(RoutineState&);

    RoutineScheduler* m_scheduler = nullptr;
    Ref<Component> m_owner;
    const Component* m_ownerAddress = nullptr;  // compared only: it still matches while the owner is being freed
    std::string m_name;
    Routine m_top;                    // owns the outermost frame (and through it the nested ones)
    std::coroutine_handle<> m_frame;  // the innermost frame, the one to resume
    detail::WaitSpec m_wait;
    std::int64_t m_suspendFrame = 0;
    std::int64_t m_endOfFrameTarget = 0;
    double m_resumeAt = 0.0;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_finished = false;  // ran to its end (or was stopped): the frame goes next
};

// Steps every routine of one engine, in the order they were started.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine) : m_engine(engine) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine, std::string name);
    void Stop(const RoutineHandle& routine);
    void StopNamed(const Component& owner, std::string_view name);
    void StopAllOwnedBy(const Component& owner);

    // Frame stages.
    void ResumeReady();
    void ResumeEndOfFrame();

private:
    friend void detail::SuspendOn(RoutineState&, std::coroutine_handle<>, detail::WaitSpec);

    void OnSuspend(RoutineState& state, std::coroutine_handle<> frame, detail::WaitSpec spec);
    bool IsReady(RoutineState& state);
    void Resume(RoutineState& state);
    // Ends a routine now, or at its next wait when it is running.
    void Stop(RoutineState& state);
    void Finish(RoutineState& state);
    void LogException(const RoutineState& state, std::exception_ptr exception) const;
    void Sweep();
    std::vector<Ref<RoutineState>> Snapshot() const;

    Engine& m_engine;
    std::vector<std::unique_ptr<RoutineState>> m_routines;
    int m_resumeDepth = 0;
};

}  // namespace engine
