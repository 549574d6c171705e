#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Component;
class FrameClock;

// The named timers of every component (Invoke / InvokeRepeating), on scaled
// game time. Due timers fire in order of due time, then of scheduling.
class TimerScheduler {
public:
    static constexpr int k_maximumCatchUpPerFrame = 10000;

    explicit TimerScheduler(const FrameClock& clock) : m_clock(clock) {}
    TimerScheduler(const TimerScheduler&) = delete;
    TimerScheduler& operator=(const TimerScheduler&) = delete;

    // periodSeconds <= 0 makes a one-shot.
    void Schedule(Component& owner, std::string name, float delaySeconds, float periodSeconds, std::function<void()> action);
    void Cancel(const Component& owner, std::string_view name);
    void CancelAll(const Component& owner);
    bool IsScheduled(const Component& owner, std::string_view name) const;
    bool IsAnyScheduled(const Component& owner) const;

    // Frame stage.
    void FireDue();

private:
    struct Timer {
        Ref<Component> owner;
        const Component* ownerAddress = nullptr;  // compared only, never followed
        std::string name;
        double due = 0.0;
        double period = 0.0;
        std::function<void()> action;
        std::uint64_t sequence = 0;
        bool cancelled = false;
    };

    void Sweep();

    const FrameClock& m_clock;
    std::vector<std::unique_ptr<Timer>> m_timers;
    std::uint64_t m_nextSequence = 0;
    int m_firingDepth = 0;
};

}  // namespace engine
