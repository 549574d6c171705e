/*
 * Keeps named timers for components and runs their callbacks once game time reaches them. Schedule
 * appends a timer, and FireDue collects the due ones, sorts them and calls their actions.
 * Cancelling only sets a flag; Sweep does the freeing, and holds off while FireDue is running, so
 * an action may schedule or cancel timers, its own included.
 */
#include "engine/TimerScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/Component.h"
#include "engine/FrameClock.h"
#include "logging/Logger.h"

namespace engine {

void TimerScheduler::Schedule(Component& owner, std::string name, float delaySeconds, float periodSeconds, std::function<void()> action) {
    // An empty std::function would throw when called, so it is dropped here and no timer is made.
    if (!action) {
        return;
    }
    // Each timer has its own allocation, so the raw pointers FireDue collects survive the vector
    // growing when an action schedules another timer.
    auto timer = std::make_unique<Timer>();
    timer->owner = Ref<Component>(owner);
    timer->ownerAddress = &owner;
    timer->name = std::move(name);
    // A negative or not-a-number delay fails the comparison and counts as 0, which makes the timer
    // due at the next FireDue.
    timer->due = m_clock.TimeAsDouble() + (delaySeconds > 0.f ? static_cast<double>(delaySeconds) : 0.0);
    timer->period = periodSeconds > 0.f ? static_cast<double>(periodSeconds) : 0.0;
    timer->action = std::move(action);
    timer->sequence = ++m_nextSequence;
    m_timers.push_back(std::move(timer));
}

// Cancels every timer of that name on the owner, since Schedule allows duplicates.
void TimerScheduler::Cancel(const Component& owner, std::string_view name) {
    for (const auto& timer : m_timers) {
        if (timer->ownerAddress == &owner && timer->name == name) {
            timer->cancelled = true;
        }
    }
    Sweep();
}

void TimerScheduler::CancelAll(const Component& owner) {
    for (const auto& timer : m_timers) {
        if (timer->ownerAddress == &owner) {
            timer->cancelled = true;
        }
    }
    Sweep();
}

// Cancelled timers can still be in the list while FireDue runs, so the flag must be checked too.
bool TimerScheduler::IsScheduled(const Component& owner, std::string_view name) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const auto& timer) { return !timer->cancelled && timer->ownerAddress == &owner && timer->name == name; });
}

bool TimerScheduler::IsAnyScheduled(const Component& owner) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const auto& timer) { return !timer->cancelled && timer->ownerAddress == &owner; });
}

void TimerScheduler::FireDue() {
    const double now = m_clock.TimeAsDouble() + FrameClock::k_timeEpsilon;
    // Timers scheduled while these fire wait for the next frame, so a timer
    // that schedules itself again cannot spin within one frame.
    std::vector<Timer*> due;
    for (const auto& timer : m_timers) {
        if (!timer->cancelled && timer->due <= now) {
            due.push_back(timer.get());
        }
    }
    std::sort(due.begin(), due.end(), [](const Timer* a, const Timer* b) { return a->due != b->due ? a->due < b->due : a->sequence < b->sequence; });

    ++m_firingDepth;  // entries are only freed by Sweep, after the loop: the pointers stay valid
    for (Timer* timer : due) {
        // Repeats to catch up after a long frame: with due 0.25, period 0.25 and the clock at 1.0,
        // the action runs four times and due ends at 1.25. At the cap the timer stays due and goes
        // on next frame.
        for (int fired = 0; !timer->cancelled && timer->due <= now && fired < k_maximumCatchUpPerFrame; ++fired) {
            const Component* owner = timer->owner.Get();
            if (owner == nullptr || owner->IsDestroyPending()) {
                break;
            }
            if (timer->period > 0.0) {
                // Advancing from the old due time rather than from now avoids drift, and doing it
                // before the call means an action that throws is not run again for the same due
                // time.
                timer->due += timer->period;
            } else {
                timer->cancelled = true;  // IsInvoking reads false from inside the call
            }
            try {
                timer->action();
            } catch (const std::exception& exception) {
                logging::Logger::Instance().Exception("Timer '" + timer->name + "' on '" + owner->GetGameObject().Path() + "' (" +
                                                      owner->TypeName() + ") threw: " + exception.what());
            } catch (...) {
                logging::Logger::Instance().Exception("Timer '" + timer->name + "' on '" + owner->GetGameObject().Path() + "' (" +
                                                      owner->TypeName() + ") threw an unknown exception");
            }
        }
    }
    --m_firingDepth;
    Sweep();
}

void TimerScheduler::Sweep() {
    if (m_firingDepth > 0) {
        return;
    }
    std::erase_if(m_timers, [](const auto& timer) { return timer->cancelled; });
}

}  // namespace engine
