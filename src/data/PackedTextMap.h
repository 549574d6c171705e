#pragma once

#include "json/Json.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace data {

// A small map from text to text that keeps insertion order, packed into one string: each
// entry is its key's length, its value's length (both as base-128 varints) and then the two
// texts. The game tables hold tens of thousands of these with one to three short entries
// (a level's loot per star count: "Food" -> "36+20"); an ordered map of strings spends
// about 200 bytes and an allocation on each, this one 32 bytes and mostly none. Lookups
// scan, so it is only for maps of a few entries. Reads and writes as a JSON object of
// texts, exactly as json::OrderedMap<std::string, std::string> does.
class PackedTextMap {
public:
    using value_type = std::pair<std::string_view, std::string_view>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PackedTextMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator() = default;
        value_type operator*() const { return m_entry; }
        const_iterator& operator++() {
            m_at = m_next;
            Decode();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }

    private:
        friend class PackedTextMap;
        const_iterator(std::string_view bytes, std::size_t at) : m_bytes(bytes), m_at(at) { Decode(); }
        void Decode();

        std::string_view m_bytes;
        std::size_t m_at = 0;
        std::size_t m_next = 0;
        value_type m_entry;
    };

    PackedTextMap() = default;
    PackedTextMap(std::initializer_list<value_type> entries) {
        for (const auto& [key, value] : entries) insert_or_assign(key, value);
    }
    // The entries of an ordered map of texts, in its order.
    PackedTextMap(const json::OrderedMap<std::string, std::string>& entries) { // NOLINT: implicit, as the map it packs
        for (const auto& [key, value] : entries) insert_or_assign(key, value);
    }

    const_iterator begin() const { return const_iterator(m_bytes, 0); }
    const_iterator end() const { return const_iterator(m_bytes, m_bytes.size()); }
    std::size_t size() const;
    bool empty() const { return m_bytes.empty(); }
    void clear() { m_bytes.clear(); }

    // The value of a key (exact), or none.
    std::optional<std::string_view> Find(std::string_view key) const;
    bool contains(std::string_view key) const { return Find(key).has_value(); }
    // Replaces the value of an existing key in its place, or appends a new entry.
    void insert_or_assign(std::string_view key, std::string_view value);
    // Gives back spare capacity once the map is complete.
    void shrink_to_fit() { m_bytes.shrink_to_fit(); }

    // The packed form, for keeping the map inside a larger packed record, and the map back
    // from bytes that Bytes() gave.
    std::string_view Bytes() const { return m_bytes; }
    static PackedTextMap FromBytes(std::string_view bytes) {
        PackedTextMap map;
        map.m_bytes = bytes;
        return map;
    }

    friend bool operator==(const PackedTextMap& a, const PackedTextMap& b) { return a.m_bytes == b.m_bytes; }

private:
    std::string m_bytes;
};

} // namespace data

template <>
struct json::Converter<data::PackedTextMap> {
    static void Write(json::Writer& writer, const data::PackedTextMap& map);
    static json::Result Read(const json::Value& value, data::PackedTextMap& out);
    static bool ReadFrom(json::detail::Source& source, data::PackedTextMap& out, json::detail::ReadContext& context);
};
