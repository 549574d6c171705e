#pragma once

#include <functional>
#include <string>

#include "engine/Engine.h"

namespace shell {

// Where the shell's tracked actions and notification events go: the analytics
// client installs its own SendAction / SendNotification here once it exists
// (one set per engine). Until one is installed the reports are dropped, which
// the tracking client's own contract allows (it reports no failure either).
struct AnalyticsHooks {
    // (action, trigger, type)
    std::function<void(const std::string&, const std::string&, const std::string&)> SendAction;
    // (uid, trigger, type, ts): the notification's uid text, its kind's name,
    // "set", "cancel" or "open", and the delivery time in Unix seconds or "0".
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)>
        SendNotification;

    static AnalyticsHooks& Of(engine::Engine& engine) { return engine.Services().Get<AnalyticsHooks>(); }

    static void Action(engine::Engine& engine, const std::string& action, const std::string& trigger,
                       const std::string& type) {
        if (AnalyticsHooks* hooks = engine.Services().Find<AnalyticsHooks>(); hooks && hooks->SendAction) {
            hooks->SendAction(action, trigger, type);
        }
    }

    static void Notification(engine::Engine& engine, const std::string& uid, const std::string& trigger,
                             const std::string& type, const std::string& ts) {
        if (AnalyticsHooks* hooks = engine.Services().Find<AnalyticsHooks>(); hooks && hooks->SendNotification) {
            hooks->SendNotification(uid, trigger, type, ts);
        }
    }
};

}  // namespace shell
