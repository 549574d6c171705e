/*
 * Holds typed preference values and converts them to and from one JSON object. Lookups are strict
 * about the kind stored, and no number is turned into text or back. Reading is lenient about
 * single entries but not about the document: an entry that does not fit is left out and named,
 * while text that is not an object gives no values at all.
 */
#include "platform/PreferenceValues.h"

#include <limits>

#include "json/Json.h"

namespace platform {

std::optional<std::int32_t> PreferenceValues::Int(std::string_view key) const {
    const Value* value = m_values.FindValue(std::string(key));
    // An absent key and a string under the key give the same empty answer; Has tells them apart.
    if (value == nullptr || !std::holds_alternative<std::int32_t>(*value)) {
        return std::nullopt;
    }
    return std::get<std::int32_t>(*value);
}

std::optional<std::string> PreferenceValues::String(std::string_view key) const {
    const Value* value = m_values.FindValue(std::string(key));
    if (value == nullptr || !std::holds_alternative<std::string>(*value)) {
        return std::nullopt;
    }
    return std::get<std::string>(*value);
}

bool PreferenceValues::Erase(std::string_view key) { return m_values.erase(std::string(key)); }

std::string PreferenceValues::ToJson() const {
    json::Writer writer;
    writer.BeginObject();
    for (const auto& [key, value] : m_values) {
        writer.Key(key);
        // The visit hands the writer the stored type itself, so the integer 5 and the string "5"
        // stay different in the JSON.
        std::visit([&](const auto& item) { writer.Value(item); }, value);
    }
    writer.EndObject();
    return writer.Take();
}

std::optional<PreferenceValues> PreferenceValues::FromJson(std::string_view text, std::string& error,
                                                           std::string& skipped) {
    json::Value document;
    if (const json::Result parsed = json::Read(text, document); !parsed) {
        error = parsed.Message();
        return std::nullopt;
    }
    if (!document.IsObject()) {
        error = "expected a JSON object";
        return std::nullopt;
    }
    PreferenceValues values;
    for (const auto& [key, value] : document.Members()) {
        const std::optional<std::int64_t> number = value.IsNumber() ? value.AsInt64() : std::nullopt;
        // The range is checked before the cast, so 2147483648 is skipped instead of being stored
        // as a different number.
        if (number && *number >= std::numeric_limits<std::int32_t>::min() &&
            *number <= std::numeric_limits<std::int32_t>::max()) {
            values.Set(key, static_cast<std::int32_t>(*number));
        } else if (value.IsString()) {
            values.Set(key, value.Text());
        } else {
            // {"a":1,"b":true,"c":null} keeps only "a" and names "b, c". Names are appended to
            // what the caller passed in, so it should start empty.
            skipped += skipped.empty() ? key : ", " + key;
        }
    }
    return values;
}

}  // namespace platform
