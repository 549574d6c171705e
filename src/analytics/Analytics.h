#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace analytics {

// The one channel through which the game reports what the player and the system do:
// tracked actions (action path, trigger, "user" or "auto") and local-notification
// events, each one form POST under the login base address with a fresh analytics
// envelope. Reports made too early wait in memory and are replayed by ConsumeQueue.
// Every tracked action is also mirrored to the analytics SDK as "select_content".
//
// Fire and forget: nothing here ever throws to its caller or reads a reply; a failed
// report is written to the crash reporter's metadata and the log, and is gone. A
// failure status (401 included) renews no token and leaves the command queue alone.
// Main loop only. Envelopes and form bodies never reach the log (the envelope
// carries the access token).
class Analytics {
public:
    static constexpr std::string_view k_trackAction = "/track-action";
    static constexpr std::string_view k_trackNotification = "/track-notification";

    // Sent once a login record with an access token exists (a stored token from an
    // earlier run counts); deferred before that.
    static void SendAction(const std::string& action, const std::string& trigger, const std::string& type);
    // Sent once a login has succeeded in this run; deferred before that. `ts` is the
    // due time in whole Unix seconds as text ("0" for "cancel" and "open").
    static void SendNotification(const std::string& uid, const std::string& trigger, const std::string& type,
                                 const std::string& ts);
    // Replays the deferred calls, oldest first, once a login has succeeded; before
    // that it leaves them in place. Calls deferred again during the replay wait for
    // the next one.
    static void ConsumeQueue();

    // Deferred calls waiting.
    static std::size_t PendingCount();
    // Tests: forgets the queue.
    static void ResetForTests();

private:
    struct DeferredCall {
        std::string name;
        std::function<void()> run;
    };

    static void Enqueue(DeferredCall call);
    static void Mirror(const std::string& action);

    // Created on the first deferral; lives for the process, never persisted.
    static inline std::optional<std::deque<DeferredCall>> m_trackingQueue;
};

}  // namespace analytics
