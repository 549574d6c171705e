#pragma once

#include "data/AlienData.h"
#include "json/Json.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace data {

// Enemy table: round key to (creature key to creature).
using EnemyTable = json::OrderedMap<std::string, json::OrderedMap<std::string, AlienData>>;

// A level's enemy table as the game tables hold it, packed into one string. Every level
// and quest node of the tables has one; as maps of maps of records they took about a
// kilobyte and a half and a dozen allocations each, packed about two hundred bytes and
// one. Rounds and creatures keep their order; numbers and texts come back exactly as
// read, a float to its bits. Iterating decodes each round into a map, so it is for the
// few places that walk a level's enemies, not for a loop over every level at every frame.
// Reads and writes its JSON exactly as EnemyTable does.
class PackedEnemyTable {
public:
    using Round = json::OrderedMap<std::string, AlienData>;
    using value_type = std::pair<std::string, Round>;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = PackedEnemyTable::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator() = default;
        value_type operator*() const;
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }

    private:
        friend class PackedEnemyTable;
        const_iterator(std::string_view bytes, std::size_t at) : m_bytes(bytes), m_at(at) {}

        std::string_view m_bytes;
        std::size_t m_at = 0;
    };

    PackedEnemyTable() = default;
    explicit PackedEnemyTable(const EnemyTable& table);

    const_iterator begin() const { return const_iterator(m_bytes, 0); }
    const_iterator end() const { return const_iterator(m_bytes, m_bytes.size()); }
    bool empty() const { return m_bytes.empty(); }
    std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }

    // The table as maps, for a record that carries it on (the profile's current level).
    EnemyTable Unpacked() const;

    friend bool operator==(const PackedEnemyTable& a, const PackedEnemyTable& b);
    friend bool operator==(const PackedEnemyTable& packed, const EnemyTable& table) { return packed.Unpacked() == table; }

private:
    friend struct json::Converter<PackedEnemyTable>;

    std::string m_bytes;
};

} // namespace data

template <>
struct json::Converter<data::PackedEnemyTable> {
    static void Write(json::Writer& writer, const data::PackedEnemyTable& table);
    static json::Result Read(const json::Value& value, data::PackedEnemyTable& out);
    static bool ReadFrom(json::detail::Source& source, data::PackedEnemyTable& out, json::detail::ReadContext& context);
};
