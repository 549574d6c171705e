#pragma once

#include "json/AnalyticsForm.h"
#include "json/Json.h"

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

// What every message of the event schema has: a field table in the schema's declaration
// order (which is the order of the JSON members, and not always the order of the field
// numbers), keys made from the schema's field names by one rule, a full type name, and
// the one JSON form in which messages leave the game.
//
//     struct Network {
//         std::string Provider;
//         static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.Network";
//         static constexpr auto JsonMembers() {
//             return std::tuple{analytics::Field<"provider">(&Network::Provider)};
//         }
//     };
//     analytics::ToJson(Network{}) == R"({"Provider":""})"
//
// Defaults are those of the schema: empty texts, zeros, false, enumerations at 0 (Invalid),
// nested messages absent (std::optional, written as null) and empty lists. Enumerations
// are 32-bit and may hold numbers they do not declare; they are written as numbers.
namespace analytics {

// Writes the property name of a schema field into `out` and answers its length: upper camel
// case, underscores dropped, the first letter and every letter after an underscore or a
// digit capitalised ("client_timestamp" -> "ClientTimestamp", "dollar_3p" -> "Dollar3P").
// `out` needs room for field.size() characters.
constexpr std::size_t WritePropertyName(std::string_view field, char* out) {
    std::size_t length = 0;
    bool capitalise = true;
    for (const char c : field) {
        if (c == '_') {
            capitalise = true;
            continue;
        }
        out[length++] = capitalise && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        capitalise = c >= '0' && c <= '9';
    }
    return length;
}

std::string PropertyName(std::string_view field);

namespace detail {

template <std::size_t N>
struct FieldName {
    char text[N]{};
    constexpr FieldName(const char (&name)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
    }
    constexpr std::string_view View() const { return {text, N - 1}; }
};

template <std::size_t N>
struct PropertyNameText {
    std::array<char, N> text{};
    std::size_t length = 0;
    constexpr std::string_view View() const { return {text.data(), length}; }
};

template <FieldName F>
inline constexpr auto k_propertyName = [] {
    PropertyNameText<sizeof(F.text)> name;
    name.length = WritePropertyName(F.View(), name.text.data());
    return name;
}();

template <class T>
bool SameValue(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    } else {
        return a == b;
    }
}

}  // namespace detail

// One entry of a field table: the schema's field name (snake case) and the member that
// holds it; the JSON key is the field's property name.
template <detail::FieldName F, class M, class T>
constexpr auto Field(T M::*member) {
    return json::Member(detail::k_propertyName<F>.View(), member);
}

template <class T>
concept SchemaMessage = json::Record<T> && requires {
    { T::k_typeName } -> std::convertible_to<std::string_view>;
};

// Field-by-field equality in which floats compare by bit pattern, so a message holding NaN
// equals its copy. Messages without floats use the defaulted operator.
template <class M>
bool FieldsEqual(const M& a, const M& b) {
    return std::apply(
        [&](const auto&... field) { return (detail::SameValue(a.*field.pointer, b.*field.pointer) && ...); },
        M::JsonMembers());
}

// The JSON text of a message: compact, every field under its property name in declaration
// order, absent messages as null, 64-bit integers unquoted, floats in shortest round-trip
// form, enumerations as numbers, and the analytics escape set.
template <SchemaMessage M>
std::string ToJson(const M& message) {
    return json::Write(message, json::k_analyticsOptions);
}

}  // namespace analytics
