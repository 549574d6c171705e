#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "json/OrderedMap.h"

namespace platform {

// The values behind a Preferences store, in the order the keys were first set,
// and their JSON form: one object, integers as numbers, strings as strings.
class PreferenceValues {
public:
    using Value = std::variant<std::int32_t, std::string>;

    std::optional<std::int32_t> Int(std::string_view key) const;
    std::optional<std::string> String(std::string_view key) const;
    bool Has(std::string_view key) const { return m_values.contains(std::string(key)); }
    void Set(std::string_view key, Value value) { m_values.insert_or_assign(std::string(key), std::move(value)); }
    bool Erase(std::string_view key);
    std::size_t Size() const { return m_values.size(); }

    std::string ToJson() const;
    // Entries of another kind (or integers out of 32-bit range) are skipped; each
    // skipped key is named in `skipped`. Answers nothing when the text is no JSON object.
    static std::optional<PreferenceValues> FromJson(std::string_view text, std::string& error, std::string& skipped);

private:
    json::OrderedMap<std::string, Value> m_values;
};

}  // namespace platform
