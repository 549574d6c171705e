#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The small key-value store of integers and strings that survives between runs
// ("SOUND", "FirstTimeLogin", "pendingPurchases", "BadgeNotification_..."). A key
// holds one kind at a time: setting an integer replaces a string under the same
// key and the other way round. Every change is stored at once; a Set answers
// false when it could not be stored (the value still holds for this run).
class Preferences {
public:
    virtual ~Preferences() = default;

    // `fallback` when the key is absent or holds the other kind.
    virtual std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;
    virtual bool HasKey(std::string_view key) const = 0;

    virtual bool SetInt(std::string_view key, std::int32_t value) = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    virtual bool DeleteKey(std::string_view key) = 0;
};

}  // namespace platform
