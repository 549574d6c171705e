/*
 * Holds a JSON value as a kind tag beside separate storage for a flag, text, items and members,
 * where the tag decides which storage counts. Factories and the float constructors set tag and
 * storage together. Numbers stay as text and are parsed anew on each typed request, while lookups
 * scan the members in order.
 */
#include "json/Value.h"

#include "json/NumberFormat.h"
#include "json/detail/TextParse.h"

#include <cmath>

namespace json {
namespace {

template <class F>
void InitFromFloat(F value, ValueKind& kind, std::string& text) {
    text = FormatFloat(value);
    // Numbers and strings share the text field, so the kind alone marks NaN or an infinity as a
    // string.
    kind = std::isfinite(value) ? ValueKind::Number : ValueKind::String;
}

const Value& SharedNull() {
    static const Value k_null;
    return k_null;
}

}  // namespace

Value::Value(float value) { InitFromFloat(value, m_kind, m_text); }
Value::Value(double value) { InitFromFloat(value, m_kind, m_text); }

Value Value::MakeArray(std::vector<Value> items) {
    Value value;
    value.m_kind = ValueKind::Array;
    value.m_items = std::move(items);
    return value;
}

Value Value::MakeObject(std::vector<Member> members) {
    Value value;
    value.m_kind = ValueKind::Object;
    value.m_members = std::move(members);
    return value;
}

std::optional<Value> Value::MakeNumber(std::string_view text) {
    if (!detail::IsJsonNumber(text)) return std::nullopt;
    Value value;
    value.m_kind = ValueKind::Number;
    value.m_text = std::string(text);
    return value;
}

std::optional<bool> Value::AsBool() const {
    if (m_kind != ValueKind::Bool) return std::nullopt;
    return m_bool;
}

std::optional<std::int64_t> Value::AsInt64() const {
    std::int64_t out = 0;
    // The kind is checked first because a string "12" holds the same text as the number 12 and
    // must not answer as one.
    if (m_kind != ValueKind::Number || detail::ParseInt64(m_text, out) != detail::IntegerParse::Ok) return std::nullopt;
    return out;
}

std::optional<double> Value::AsDouble() const {
    double out = 0;
    if (m_kind != ValueKind::Number || !detail::ParseDouble(m_text, out, false)) return std::nullopt;
    return out;
}

std::optional<float> Value::AsFloat() const {
    float out = 0;
    if (m_kind != ValueKind::Number || !detail::ParseFloat(m_text, out, false)) return std::nullopt;
    return out;
}

std::size_t Value::Size() const {
    if (m_kind == ValueKind::Array) return m_items.size();
    if (m_kind == ValueKind::Object) return m_members.size();
    return 0;
}

const Value* Value::Find(std::string_view key) const {
    for (const Member& member : m_members) {
        if (member.first == key) return &member.second;
    }
    // A second pass, so that an exact match wins wherever it stands: with members "ID" and "id",
    // looking up "id" finds the later one.
    for (const Member& member : m_members) {
        if (detail::EqualsIgnoreCase(member.first, key)) return &member.second;
    }
    return nullptr;
}

// as_const selects the const overload; without it this would call itself endlessly. Casting const
// away is sound because this object is not const.
Value* Value::Find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }

const Value& Value::operator[](std::string_view key) const {
    const Value* found = Find(key);
    return found != nullptr ? *found : SharedNull();
}

const Value& Value::operator[](std::size_t index) const {
    // The shared null outlives the call, so the reference stays valid and chained lookups through
    // absent members end in null.
    return index < m_items.size() ? m_items[index] : SharedNull();
}

void Value::PushBack(Value item) {
    if (m_kind == ValueKind::Null) m_kind = ValueKind::Array;
    if (m_kind == ValueKind::Array) m_items.push_back(std::move(item));
}

void Value::Set(std::string_view key, Value value) {
    if (m_kind == ValueKind::Null) m_kind = ValueKind::Object;
    if (m_kind != ValueKind::Object) return;
    // Only an exact key is replaced, unlike in Find: setting "food" beside "Food" appends a second
    // member.
    for (Member& member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    m_members.emplace_back(std::string(key), std::move(value));
}

}  // namespace json
