/*
 * Holds secrets in a map in memory, changed in batches by Update and handed out as copies by Get.
 * Refusal stays on until FailUpdates(false).
 */
#pragma once

#include <map>

#include "platform/CredentialStore.h"

namespace platform {

// Test double: secrets in memory; can be told to refuse every update.
class MemoryCredentialStore final : public CredentialStore {
public:
    std::optional<std::string> Get(std::string_view key) const override {
        const auto found = m_secrets.find(std::string(key));
        if (found == m_secrets.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    bool Update(const std::vector<Change>& changes) override {
        // Counted before the refusal, so UpdateCount includes refused batches.
        ++m_updateCount;
        if (m_failUpdates) {
            return false;
        }
        // A refused batch never gets here and changes nothing. Changes apply in order, so the last
        // one for a repeated key wins; one without a secret deletes the key, present or not.
        for (const auto& [key, secret] : changes) {
            if (secret) {
                m_secrets[key] = *secret;
            } else {
                m_secrets.erase(key);
            }
        }
        return true;
    }

    void FailUpdates(bool fail) { m_failUpdates = fail; }
    int UpdateCount() const { return m_updateCount; }
    const std::map<std::string, std::string>& Secrets() const { return m_secrets; }

private:
    std::map<std::string, std::string> m_secrets;
    bool m_failUpdates = false;
    int m_updateCount = 0;
};

}  // namespace platform
