/*
 * Keeps one process-wide crash reporter behind a mutex and hands out shared ownership of it, so a
 * caller's copy stays valid after SetCurrent swaps in another. A fallback that writes to the debug
 * log fills the slot on first use and whenever null is installed.
 */
#include "platform/CrashReporter.h"

#include <mutex>

#include "logging/Logger.h"

namespace platform {
namespace {

class DebugLogCrashReporter final : public CrashReporter {
public:
    void SetUserMetadata(const std::string& key, const std::string& value) override {
        logging::Logger::Instance().Debug("crash reporter metadata " + key + " = " + value);
    }
    void LogException(const std::string& type, const std::string& message) override {
        logging::Logger::Instance().Debug("crash reporter exception " + type + ": " + message);
    }
};

struct CurrentReporter {
    std::mutex mutex;
    std::shared_ptr<CrashReporter> reporter = std::make_shared<DebugLogCrashReporter>();
};

CurrentReporter& Slot() {
    static CurrentReporter slot;
    return slot;
}

}  // namespace

std::shared_ptr<CrashReporter> CrashReporter::Current() {
    CurrentReporter& slot = Slot();
    std::lock_guard lock(slot.mutex);
    return slot.reporter;
}

std::shared_ptr<CrashReporter> CrashReporter::SetCurrent(std::shared_ptr<CrashReporter> reporter) {
    if (!reporter) {
        reporter = std::make_shared<DebugLogCrashReporter>();
    }
    CurrentReporter& slot = Slot();
    std::lock_guard lock(slot.mutex);
    // After the swap the parameter holds the previous reporter, which the caller then receives.
    std::swap(slot.reporter, reporter);
    return reporter;
}

}  // namespace platform
