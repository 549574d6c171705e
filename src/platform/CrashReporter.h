#pragma once

#include <memory>
#include <string>

namespace platform {

// The device's crash reporter: key-value metadata that rides along with the
// next report, and exceptions logged as non-fatal reports. The process holds
// one current reporter; until start-up installs the real one, the default
// only writes what it is given to the engine log at debug level.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;

    virtual void SetUserMetadata(const std::string& key, const std::string& value) = 0;
    // `type` names the exception's kind (such as its class), `message` its text.
    virtual void LogException(const std::string& type, const std::string& message) = 0;

    // Never null.
    static std::shared_ptr<CrashReporter> Current();
    // Installs `reporter` and answers the previous one; null puts the default back.
    static std::shared_ptr<CrashReporter> SetCurrent(std::shared_ptr<CrashReporter> reporter);
};

}  // namespace platform
