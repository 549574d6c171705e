#pragma once

#include "platform/AnalyticsSdk.h"

namespace platform {

// The desktop build has no analytics or push service: the dependency check answers
// UnavailableOther, so the SDK never starts, nothing is logged to it and no push
// token ever arrives.
class DesktopAnalyticsSdk final : public AnalyticsSdk {
public:
    void CheckAndFixDependenciesAsync(DependencyCheckDone done) override {
        if (done) done(DependencyStatus::UnavailableOther);
    }
    void LogEvent(const std::string&, const std::string&, const std::string&) override {}
};

}  // namespace platform
