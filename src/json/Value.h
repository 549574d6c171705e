#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json {

enum class ValueKind : std::int32_t { Null, Bool, Number, String, Array, Object };

// A free-form JSON value: null, bool, number (kept as its original text, so no digit is
// lost), string, array, or object (members in their order). Parsed with json::Read, written
// with json::Write, usable as a record member (free-form arguments, metas).
//
//     json::Value meta = json::Value::MakeObject();
//     meta.Set("food", json::Value(250));
//     meta.Set("tags", json::Value::MakeArray());
//     meta["FOOD"].AsInt64();   // 250: lookup is exact first, then ignoring case
class Value {
public:
    using Member = std::pair<std::string, Value>;

    // Not defaulted: clang 14 judges a defaulted one unusable while the class is still
    // incomplete (optional<Value> below) and keeps that answer, so optional<Value>::emplace fails.
    Value() {}
    Value(std::nullptr_t) {}
    Value(bool value) : m_kind(ValueKind::Bool), m_bool(value) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Value(T value) : m_kind(ValueKind::Number), m_text(std::to_string(value)) {}
    // Non-finite values become the strings "NaN", "Infinity", "-Infinity", as the writer writes them.
    Value(float value);
    Value(double value);
    Value(std::string text) : m_kind(ValueKind::String), m_text(std::move(text)) {}
    Value(std::string_view text) : Value(std::string(text)) {}
    Value(const char* text) : Value(std::string(text)) {}

    static Value MakeArray(std::vector<Value> items = {});
    static Value MakeObject(std::vector<Member> members = {});
    // A number from its JSON text; nothing when the text is not a JSON number.
    static std::optional<Value> MakeNumber(std::string_view text);

    ValueKind Kind() const { return m_kind; }
    bool IsNull() const { return m_kind == ValueKind::Null; }
    bool IsBool() const { return m_kind == ValueKind::Bool; }
    bool IsNumber() const { return m_kind == ValueKind::Number; }
    bool IsString() const { return m_kind == ValueKind::String; }
    bool IsArray() const { return m_kind == ValueKind::Array; }
    bool IsObject() const { return m_kind == ValueKind::Object; }

    // Each answers nothing when the value is of another kind (or, for numbers, out of range).
    std::optional<bool> AsBool() const;
    std::optional<std::int64_t> AsInt64() const;
    std::optional<double> AsDouble() const;
    std::optional<float> AsFloat() const;  // straight from the text, never via double
    // The text of a string, or the digits of a number; empty for other kinds.
    const std::string& Text() const { return m_text; }

    // Array items, object members (empty for other kinds).
    const std::vector<Value>& Items() const { return m_items; }
    const std::vector<Member>& Members() const { return m_members; }
    std::size_t Size() const;

    // A member by key, exact match first, then ignoring ASCII case; null when absent.
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);
    // The same, answering a shared null value when absent or not an object / out of range.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](std::size_t index) const;

    // Turns a null value into an array / object first; other kinds are left unchanged.
    void PushBack(Value item);
    // Replaces the member with exactly this key, or appends a new one.
    void Set(std::string_view key, Value value);

    friend bool operator==(const Value&, const Value&) = default;

private:
    ValueKind m_kind = ValueKind::Null;
    bool m_bool = false;
    std::string m_text;
    std::vector<Value> m_items;
    std::vector<Member> m_members;
};

}  // namespace json
