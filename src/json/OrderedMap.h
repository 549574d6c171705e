#pragma once

#include "board/rules/Vector2Integer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace json {

// The hash an OrderedMap uses for its lookup index; std::hash unless specialised.
template <class K>
struct OrderedMapHash : std::hash<K> {};

template <>
struct OrderedMapHash<board::Vector2Integer> : board::Vector2IntegerHash {};

// A map that keeps insertion order, for every map whose walk order matters (rules, wire
// forms). Entries live in a vector of pairs; iteration is always in that vector's order. A
// larger map also keeps a hash index from key to position so that lookups (and reading a
// large table, which checks each key for a duplicate) stay fast; the index is never iterated.
// The interface follows the standard containers so that generic code can take either;
// unlike std::map, iterators give mutable pairs, and a key must never be changed through them.
template <class K, class V>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const value_type& entry : entries) insert_or_assign(entry.first, entry.second);
    }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() {
        m_entries.clear();
        m_index.reset();
    }
    void reserve(std::size_t count) { m_entries.reserve(count); }

    iterator find(const K& key) { return m_entries.begin() + static_cast<std::ptrdiff_t>(Position(key)); }
    const_iterator find(const K& key) const { return m_entries.begin() + static_cast<std::ptrdiff_t>(Position(key)); }
    bool contains(const K& key) const { return Position(key) != m_entries.size(); }
    // The value of a key, or null when absent.
    V* FindValue(const K& key) {
        const std::size_t position = Position(key);
        return position == m_entries.size() ? nullptr : &m_entries[position].second;
    }
    const V* FindValue(const K& key) const { return const_cast<OrderedMap*>(this)->FindValue(key); }

    // Appends a new entry; an existing key keeps its entry (and position) unchanged.
    std::pair<iterator, bool> insert(K key, V value) {
        const std::size_t position = Position(key);
        if (position != m_entries.size()) return {m_entries.begin() + static_cast<std::ptrdiff_t>(position), false};
        Append(std::move(key), std::move(value));
        return {m_entries.end() - 1, true};
    }
    // Replaces the value of an existing key in its position, or appends a new entry.
    iterator insert_or_assign(K key, V value) {
        const std::size_t position = Position(key);
        if (position != m_entries.size()) {
            m_entries[position].second = std::move(value);
            return m_entries.begin() + static_cast<std::ptrdiff_t>(position);
        }
        Append(std::move(key), std::move(value));
        return m_entries.end() - 1;
    }
    // Appends a default value when the key is absent.
    V& operator[](const K& key) {
        const std::size_t position = Position(key);
        if (position != m_entries.size()) return m_entries[position].second;
        Append(key, V{});
        return m_entries.back().second;
    }
    // Removes the entry and keeps the order of the others; answers whether one was removed.
    bool erase(const K& key) {
        const std::size_t position = Position(key);
        if (position == m_entries.size()) return false;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
        RebuildIndex();
        return true;
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.m_entries == b.m_entries; }

    OrderedMap(const OrderedMap& other) : m_entries(other.m_entries) { RebuildIndex(); }
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            m_entries = other.m_entries;
            RebuildIndex();
        }
        return *this;
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

private:
    static constexpr bool k_hashable = requires(const K& key) { OrderedMapHash<K>{}(key); };
    // Below this size a linear scan is cheaper than hashing.
    static constexpr std::size_t k_indexThreshold = 16;
    struct NoIndex {};
    using Index = std::conditional_t<k_hashable, std::unordered_map<K, std::size_t, OrderedMapHash<K>>, NoIndex>;

    std::size_t Position(const K& key) const {
        if constexpr (k_hashable) {
            if (m_index) {
                const auto found = m_index->find(key);
                return found == m_index->end() ? m_entries.size() : found->second;
            }
        }
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first == key) return i;
        }
        return m_entries.size();
    }

    void Append(K key, V value) {
        m_entries.emplace_back(std::move(key), std::move(value));
        if constexpr (k_hashable) {
            if (m_index) {
                m_index->emplace(m_entries.back().first, m_entries.size() - 1);
            } else if (m_entries.size() > k_indexThreshold) {
                RebuildIndex();
            }
        }
    }

    void RebuildIndex() {
        m_index.reset();
        if constexpr (k_hashable) {
            if (m_entries.size() <= k_indexThreshold) return;
            m_index = std::make_unique<Index>();
            m_index->reserve(m_entries.size());
            for (std::size_t i = 0; i < m_entries.size(); ++i) m_index->emplace(m_entries[i].first, i);
        }
    }

    std::vector<value_type> m_entries;
    std::unique_ptr<Index> m_index;
};

}  // namespace json
