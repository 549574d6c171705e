#pragma once

#include "data/PackedBytes.h"
#include "json/Json.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace data {

// How a value of a packed map is kept among its bytes: Append writes it at the end, Take
// reads it back from `at` and moves past it, Skip only moves past it. Declared for each value
// type a packed map holds.
template <class V>
struct PackedValue;

template <>
struct PackedValue<int> {
    static void Append(std::string& bytes, int value) { packed::AppendSigned(bytes, value); }
    static int Take(std::string_view bytes, std::size_t& at) { return static_cast<int>(packed::TakeSigned(bytes, at)); }
    static void Skip(std::string_view bytes, std::size_t& at) { packed::TakeSigned(bytes, at); }
};

// A small map from text to values of one type that keeps insertion order, packed into one
// string: each entry is its key (length-prefixed) and then its value as PackedValue<V> keeps
// it. For the tables' many maps of a few entries that the game walks now and then (a level's
// colour counts, its loot per star count), where an ordered map spends a vector, an index
// and a string per entry. Lookups scan and iterating decodes each entry, so it is only for
// maps of a few entries. Reads and writes as a JSON object exactly as
// json::OrderedMap<std::string, V> does.
template <class V>
class PackedMap {
public:
    using value_type = std::pair<std::string, V>;

    // Holds the entry it stands on, decoded; a reference from it lasts until it moves.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = PackedMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        const value_type& operator*() const { return m_entry; }
        const value_type* operator->() const { return &m_entry; }
        const_iterator& operator++() {
            m_at = m_next;
            Decode();
            return *this;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }

    private:
        friend class PackedMap;
        const_iterator(std::string_view bytes, std::size_t at) : m_bytes(bytes), m_at(at) { Decode(); }
        void Decode() {
            if (m_at >= m_bytes.size()) {
                m_at = m_bytes.size();
                return;
            }
            std::size_t at = m_at;
            m_entry.first = packed::TakeText(m_bytes, at);
            m_entry.second = PackedValue<V>::Take(m_bytes, at);
            m_next = at;
        }

        std::string_view m_bytes;
        std::size_t m_at = 0;
        std::size_t m_next = 0;
        value_type m_entry;
    };

    PackedMap() = default;
    PackedMap(std::initializer_list<std::pair<std::string_view, V>> entries) {
        for (const auto& [key, value] : entries) insert_or_assign(key, value);
    }

    const_iterator begin() const { return const_iterator(m_bytes, 0); }
    const_iterator end() const { return const_iterator(m_bytes, m_bytes.size()); }
    std::size_t size() const {
        std::size_t count = 0;
        for (std::size_t at = 0; at < m_bytes.size(); ++count) {
            packed::TakeText(m_bytes, at);
            PackedValue<V>::Skip(m_bytes, at);
        }
        return count;
    }
    bool empty() const { return m_bytes.empty(); }
    void clear() { m_bytes.clear(); }

    // The value of a key (exact), or none.
    std::optional<V> Find(std::string_view key) const {
        std::size_t at = ValueOf(key);
        if (at == m_bytes.size()) return std::nullopt;
        return PackedValue<V>::Take(m_bytes, at);
    }
    bool contains(std::string_view key) const { return ValueOf(key) != m_bytes.size(); }
    // Replaces the value of an existing key in its place, or appends a new entry.
    void insert_or_assign(std::string_view key, const V& value) {
        if (!contains(key)) {
            Append(m_bytes, key, value);
            return;
        }
        std::string rebuilt;
        rebuilt.reserve(m_bytes.size());
        for (const auto& [entryKey, entryValue] : *this) Append(rebuilt, entryKey, entryKey == key ? value : entryValue);
        m_bytes.swap(rebuilt);
    }
    // Gives back spare capacity once the map is complete.
    void shrink_to_fit() { m_bytes.shrink_to_fit(); }

    friend bool operator==(const PackedMap& a, const PackedMap& b) { return a.m_bytes == b.m_bytes; }

private:
    static void Append(std::string& bytes, std::string_view key, const V& value) {
        packed::AppendText(bytes, key);
        PackedValue<V>::Append(bytes, value);
    }
    // Where the value of `key` starts; the end when there is no such key.
    std::size_t ValueOf(std::string_view key) const {
        for (std::size_t at = 0; at < m_bytes.size();) {
            if (packed::TakeText(m_bytes, at) == key) return at;
            PackedValue<V>::Skip(m_bytes, at);
        }
        return m_bytes.size();
    }

    std::string m_bytes;
};

namespace packed {

// Reads a JSON object into a packed map of values of type V as json::OrderedMap<std::string, V>
// reads it, message for message: null is the empty map, each value is read into a fresh one,
// and a repeated key takes the later value in its first place.
template <class V, class Map>
bool ReadEntries(json::detail::Source& source, Map& out, json::detail::ReadContext& context) {
    const json::detail::SourceKind kind = json::detail::ExpectContainer(source, json::detail::SourceKind::Object, context);
    if (kind == json::detail::SourceKind::Invalid) return false;
    out.clear();
    if (kind == json::detail::SourceKind::Null) return true;
    const bool ok = source.Members(
        [&](std::string_view key, json::detail::Source& member) {
            V value{};
            if (json::detail::ReadAny(member, value, context)) {
                out.insert_or_assign(key, value);
                return true;
            }
            context.AddKey(key);
            return false;
        },
        context);
    if (ok) out.shrink_to_fit();
    return ok;
}

} // namespace packed

} // namespace data

template <class V>
struct json::Converter<data::PackedMap<V>> {
    static void Write(json::Writer& writer, const data::PackedMap<V>& map) {
        writer.BeginObject();
        for (const auto& [key, value] : map) {
            writer.Key(key);
            json::WriteTo(writer, value);
        }
        writer.EndObject();
    }

    static json::Result Read(const json::Value& value, data::PackedMap<V>& out) { return json::Read(value, out); }

    static bool ReadFrom(json::detail::Source& source, data::PackedMap<V>& out, json::detail::ReadContext& context) {
        return data::packed::ReadEntries<V>(source, out, context);
    }
};
