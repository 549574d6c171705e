#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Protected storage for secrets (passwords, tokens), kept apart from the files
// they belong to. Keys are plain names ("GuestPassword"); nothing here ever
// logs a secret.
class CredentialStore {
public:
    // One change: a secret to store under a key, or nothing to remove the key.
    using Change = std::pair<std::string, std::optional<std::string>>;

    virtual ~CredentialStore() = default;

    virtual std::optional<std::string> Get(std::string_view key) const = 0;
    // Applies every change, or (answering false) none of them.
    virtual bool Update(const std::vector<Change>& changes) = 0;

    bool Set(std::string_view key, std::string_view secret) {
        return Update({{std::string(key), std::string(secret)}});
    }
    bool Remove(std::string_view key) { return Update({{std::string(key), std::nullopt}}); }
};

}  // namespace platform
