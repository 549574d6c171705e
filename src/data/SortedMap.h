#pragma once

#include "json/Json.h"

#include <map>
#include <string>
#include <type_traits>
#include <utility>

namespace data {

// A map kept sorted by its integer key, whatever order its entries arrive in: the
// profile's world progress is walked and written from the lowest world and node number
// up ("2" before "10"), as the server keeps it. Everything else of std::map applies.
template <class K, class V>
class SortedMap : public std::map<K, V> {
    static_assert(std::is_integral_v<K> && !std::is_same_v<K, bool>, "SortedMap keys are integers");

public:
    using std::map<K, V>::map;
};

} // namespace data

// The JSON form is an ordinary object with the keys in decimal, in key order. Reading goes
// through the library's insertion-ordered map, so key parsing, repeated keys (the last one
// wins) and error paths are the same as for any other map.
template <class K, class V>
struct json::Converter<data::SortedMap<K, V>> {
    static void Write(json::Writer& writer, const data::SortedMap<K, V>& map) {
        writer.BeginObject();
        for (const auto& [key, value] : map) {
            writer.Key(std::to_string(key));
            json::WriteTo(writer, value);
        }
        writer.EndObject();
    }

    static json::Result Read(const json::Value& value, data::SortedMap<K, V>& out) {
        json::OrderedMap<K, V> entries;
        json::Result result = json::Read(value, entries);
        if (!result) return result;
        data::SortedMap<K, V> sorted;
        for (auto& [key, item] : entries) sorted.insert_or_assign(key, std::move(item));
        out = std::move(sorted);
        return result;
    }
};
