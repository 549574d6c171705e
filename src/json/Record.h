#pragma once

#include "json/Result.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace json {

class Writer;
class Value;

// ----- Record declarations -------------------------------------------------------------
// A record lists its members once, in wire order, in a static JsonMembers() (or, for a type
// that cannot be changed, in a RecordTraits specialisation); that one list drives both the
// writer and the reader. See json/Json.h for an example.

enum class MemberRead {
    Normal,
    // The content is skipped on read, so it can never fail the message; the member keeps
    // the value it had. Still written.
    Lenient,
};
inline constexpr MemberRead Lenient = MemberRead::Lenient;

template <class Record, class Type>
struct FieldMember {
    std::string_view name;
    Type Record::*pointer;
    MemberRead read = MemberRead::Normal;
};

// A value computed from the record (a member function or a callable taking the record):
// written, never read.
template <class Getter>
struct DerivedMember {
    std::string_view name;
    Getter getter;
};

template <class Record, class Type>
constexpr FieldMember<Record, Type> Member(std::string_view name, Type Record::*pointer,
                                           MemberRead read = MemberRead::Normal) {
    return {name, pointer, read};
}

template <class Getter>
constexpr DerivedMember<Getter> Derived(std::string_view name, Getter getter) {
    return {name, getter};
}

// Specialise for a record type you cannot add JsonMembers() to.
template <class T>
struct RecordTraits {
    static constexpr auto Members()
        requires requires { T::JsonMembers(); }
    {
        return T::JsonMembers();
    }
};

template <class T>
concept Record = requires { RecordTraits<T>::Members(); };

// ----- Enumerations ---------------------------------------------------------------------
// Enumerations are written as numbers and read from a number or from an element name
// (ignoring case). Element names (needed for name reading and for enum-keyed maps, whose
// keys are written as names) come from EnumTraits; declare them with KARVO_JSON_ENUM.

template <class E>
struct EnumName {
    E value;
    std::string_view name;
};

// Specialise with `static constexpr auto Names()` answering an array of EnumName<E>; the
// first name listed for a value is the one written.
template <class E>
struct EnumTraits {};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumTraits<E>::Names(); };

namespace detail {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits the stringised enumerator list "A, B, C" of KARVO_JSON_ENUM into names.
template <class E, std::size_t N>
constexpr std::array<EnumName<E>, N> MakeEnumNames(std::string_view list, const E (&values)[N]) {
    std::array<EnumName<E>, N> names{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
        while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
        names[i] = {values[i], name};
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return names;
}

}  // namespace detail

template <NamedEnum E>
inline constexpr auto k_enumNames = EnumTraits<E>::Names();

// The element name of a value; empty when the value has none.
template <NamedEnum E>
constexpr std::string_view EnumToName(E value) {
    for (const auto& entry : k_enumNames<E>) {
        if (entry.value == value) return entry.name;
    }
    return {};
}

// ----- Custom forms ----------------------------------------------------------------------
// Specialise for a type with a form of its own:
//     static void Write(json::Writer& writer, const T& value);
//     static json::Result Read(const json::Value& value, T& out);   // out only set on success
// Read gets the member's content as a generic value; an error text is prefixed with the path.
template <class T>
struct Converter {};

template <class T>
concept Converted = requires(Writer& writer, const T& in, const Value& value, T& out) {
    Converter<T>::Write(writer, in);
    { Converter<T>::Read(value, out) } -> std::same_as<Result>;
};

// Specialise for a map key type of a form of its own (strings, integers and enums need none):
//     static std::string Write(const K& key);
//     static json::Result Read(std::string_view text, K& out);   // out only set on success
template <class K>
struct KeyConverter {};

template <class K>
concept ConvertedKey = requires(const K& in, std::string_view text, K& out) {
    { KeyConverter<K>::Write(in) } -> std::convertible_to<std::string_view>;
    { KeyConverter<K>::Read(text, out) } -> std::same_as<Result>;
};

}  // namespace json

// Declares the element names of an enumeration, listed by their C++ names, which are also
// the wire names. Use at global scope (outside any namespace), after the enumeration:
//     KARVO_JSON_ENUM(board::ElementType, Fire, Water, Plant, Light, Shadow, Count);
#define KARVO_JSON_ENUM(EnumType, ...)                                                  \
    template <>                                                                         \
    struct json::EnumTraits<EnumType> {                                                 \
        static constexpr auto Names() {                                                 \
            using enum EnumType;                                                        \
            return ::json::detail::MakeEnumNames<EnumType>(#__VA_ARGS__, {__VA_ARGS__}); \
        }                                                                               \
    }
