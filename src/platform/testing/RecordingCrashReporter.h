/*
 * Records crash-reporter calls in memory so a test can read them back. One mutex guards both the
 * metadata map and the exception list, so reports may come from other threads while the test
 * inspects them.
 */
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/CrashReporter.h"

namespace platform {

// Test double: keeps every metadata value (the latest per key) and every
// logged exception in call order.
class RecordingCrashReporter final : public CrashReporter {
public:
    struct LoggedException {
        std::string type;
        std::string message;

        bool operator==(const LoggedException&) const = default;
    };

    void SetUserMetadata(const std::string& key, const std::string& value) override {
        std::lock_guard lock(m_mutex);
        m_metadata[key] = value;
    }

    void LogException(const std::string& type, const std::string& message) override {
        std::lock_guard lock(m_mutex);
        m_exceptions.push_back({type, message});
    }

    // Answers nullopt for a key never set, which keeps it apart from one set to an empty value.
    std::optional<std::string> Metadata(const std::string& key) const {
        std::lock_guard lock(m_mutex);
        const auto found = m_metadata.find(key);
        if (found == m_metadata.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    // Returns a copy, because a reference would be read after the lock is released.
    std::vector<LoggedException> Exceptions() const {
        std::lock_guard lock(m_mutex);
        return m_exceptions;
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_metadata;
    std::vector<LoggedException> m_exceptions;
};

}  // namespace platform
