/*
 * Serves preferences from a PreferenceValues in memory, where every setter and DeleteKey changes
 * the values first and then takes its result from Stored. Reads never touch the store count.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/PreferenceValues.h"
#include "platform/Preferences.h"

namespace platform {

// Test double: values in memory; counts the changes that would have been stored,
// and can be told to fail them.
class MemoryPreferences final : public Preferences {
public:
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const override {
        return m_values.Int(key).value_or(fallback);
    }
    std::string GetString(std::string_view key, std::string_view fallback = {}) const override {
        std::optional<std::string> value = m_values.String(key);
        return value ? std::move(*value) : std::string(fallback);
    }
    bool HasKey(std::string_view key) const override { return m_values.Has(key); }

    bool SetInt(std::string_view key, std::int32_t value) override {
        m_values.Set(key, value);
        return Stored();
    }
    bool SetString(std::string_view key, std::string_view value) override {
        m_values.Set(key, std::string(value));
        return Stored();
    }
    // Counts as a store even when the key was not there.
    bool DeleteKey(std::string_view key) override {
        m_values.Erase(key);
        return Stored();
    }

    int StoreCount() const { return m_storeCount; }
    void FailStores(bool fail) { m_failStores = fail; }

private:
    // Decides only the reported result. With FailStores(true) a SetInt returns false and is
    // counted, yet the new value is already in memory and later reads see it, until the test
    // clears the flag.
    bool Stored() {
        ++m_storeCount;
        return !m_failStores;
    }

    PreferenceValues m_values;
    int m_storeCount = 0;
    bool m_failStores = false;
};

}  // namespace platform
