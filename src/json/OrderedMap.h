#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace json {

namespace detail {
struct OrderedMapAccess;
}  // namespace detail

// The hash an OrderedMap uses for its lookup index; std::hash unless specialised.
template <class K>
struct OrderedMapHash : std::hash<K> {};

// A map that keeps insertion order, for every map whose walk order matters (rules, wire
// forms). Entries live in a vector of pairs; iteration is always in that vector's order. A
// larger map also keeps a hash index from key to position so that lookups (and reading a
// large table, which checks each key for a duplicate) stay fast; the index is one flat
// array of positions (no allocation per entry) and is never iterated.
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
        m_slots.clear();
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

    OrderedMap(const OrderedMap& other) = default;
    OrderedMap& operator=(const OrderedMap& other) = default;
    OrderedMap(OrderedMap&& other) noexcept = default;
    OrderedMap& operator=(OrderedMap&& other) noexcept = default;

private:
    friend struct detail::OrderedMapAccess;

    static constexpr bool k_hashable = requires(const K& key) { OrderedMapHash<K>{}(key); };
    // Below this size a linear scan is cheaper than hashing (and an index would cost more
    // than the entries: a table row's per-level map of 60 numbers would carry a kilobyte).
    static constexpr std::size_t k_indexThreshold = std::is_integral_v<K> ? 64 : 16;
    static constexpr std::size_t k_notFound = static_cast<std::size_t>(-1);
    static constexpr std::size_t k_minSlots = 64;

    std::size_t Position(const K& key) const { return PositionAmong(key, m_entries.size()); }

    // The position of a key among the first `count` entries, which are the indexed ones
    // when the map has an index; `count` when absent.
    std::size_t PositionAmong(const K& key, std::size_t count) const {
        if constexpr (k_hashable) {
            if (!m_slots.empty()) {
                const std::size_t found = IndexedPosition(key);
                return found == k_notFound ? count : found;
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (m_entries[i].first == key) return i;
        }
        return count;
    }

    void Append(K key, V value) {
        m_entries.emplace_back(std::move(key), std::move(value));
        IndexLast();
    }

    // The last entry's key was checked to be new: it enters the index, which is created
    // once the map outgrows the threshold.
    void IndexLast() {
        if constexpr (k_hashable) {
            if (!m_slots.empty()) {
                if (2 * m_entries.size() > m_slots.size()) {
                    RebuildIndex();
                } else {
                    Occupy(m_entries.size() - 1);
                }
            } else if (m_entries.size() > k_indexThreshold) {
                RebuildIndex();
            }
        }
    }

    // The reader reads every entry of an object aside, then settles them here in their
    // order, as insert_or_assign would: a key seen before takes the new value in its first
    // place. The storage and the index are sized once, for the number read.
    void Settle(std::vector<value_type>& read) {
        clear();
        m_entries.reserve(read.size());
        if constexpr (k_hashable) {
            if (read.size() > k_indexThreshold) m_slots.assign(std::max(k_minSlots, std::bit_ceil(2 * read.size())), 0);
        }
        // Integer keys mostly come in rising order ("0", "1", ...): a key above every key
        // settled so far is none of them, and is added without a search.
        [[maybe_unused]] std::conditional_t<std::is_integral_v<K>, K, char> highest{};
        for (value_type& entry : read) {
            bool fresh = false;
            if constexpr (std::is_integral_v<K>) fresh = m_entries.empty() || entry.first > highest;
            if (!fresh) {
                const std::size_t earlier = Position(entry.first);
                if (earlier != m_entries.size()) {
                    m_entries[earlier].second = std::move(entry.second);
                    continue;
                }
            }
            if constexpr (std::is_integral_v<K>) {
                if (m_entries.empty() || entry.first > highest) highest = entry.first;
            }
            m_entries.push_back(std::move(entry));
            if (!m_slots.empty()) Occupy(m_entries.size() - 1);
        }
    }

    // Open addressing with linear probing over a power-of-two table at most half full; a
    // slot holds an entry's position plus one, zero when free.
    std::size_t SlotOf(const K& key) const {
        // Fibonacci hashing spreads integer keys, which std::hash leaves as they are.
        const auto mixed = static_cast<std::uint64_t>(OrderedMapHash<K>{}(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> (64 - std::countr_zero(m_slots.size())));
    }

    std::size_t IndexedPosition(const K& key) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & mask) {
            const std::uint32_t held = m_slots[slot];
            if (held == 0) return k_notFound;
            if (m_entries[held - 1].first == key) return held - 1;
        }
    }

    void Occupy(std::size_t position) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = SlotOf(m_entries[position].first);
        while (m_slots[slot] != 0) slot = (slot + 1) & mask;
        m_slots[slot] = static_cast<std::uint32_t>(position + 1);
    }

    void RebuildIndex() {
        m_slots.clear();
        if constexpr (k_hashable) {
            if (m_entries.size() <= k_indexThreshold) return;
            m_slots.assign(std::max(k_minSlots, std::bit_ceil(4 * m_entries.size())), 0);
            for (std::size_t i = 0; i < m_entries.size(); ++i) Occupy(i);
        }
    }

    std::vector<value_type> m_entries;
    // Empty while the map has no index. Positions fit in 32 bits: no map holds 4 billion entries.
    std::vector<std::uint32_t> m_slots;
};

namespace detail {

// The reader's way of filling a map (see OrderedMap::Settle).
struct OrderedMapAccess {
    template <class K, class V>
    static void Settle(OrderedMap<K, V>& map, std::vector<std::pair<K, V>>& read) {
        map.Settle(read);
    }
};

}  // namespace detail

}  // namespace json
