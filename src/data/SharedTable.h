#pragma once

#include "json/Json.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace data {

// A read-only table that copies share instead of duplicating. Every evolution stage of a
// species carries the species' stats table, and every stage handed out is a copy, so the
// table is held once per species however many stages and copies exist. A value for
// everything else: it compares, reads and writes as the table it holds (an empty one when
// none was given).
template <class T>
class SharedTable {
public:
    SharedTable() = default;
    SharedTable(T table) : m_table(std::make_shared<const T>(std::move(table))) {} // NOLINT: implicit, as a value

    const T& Get() const { return m_table ? *m_table : Empty(); }
    std::size_t size() const { return Get().size(); }
    bool empty() const { return Get().empty(); }
    auto begin() const { return Get().begin(); }
    auto end() const { return Get().end(); }
    template <class K>
    auto FindValue(const K& key) const {
        return Get().FindValue(key);
    }
    template <class K>
    bool contains(const K& key) const {
        return Get().contains(key);
    }

    friend bool operator==(const SharedTable& a, const SharedTable& b) {
        return a.m_table == b.m_table || a.Get() == b.Get();
    }

private:
    static const T& Empty() {
        static const T empty;
        return empty;
    }

    std::shared_ptr<const T> m_table;
};

} // namespace data

template <class T>
struct json::Converter<data::SharedTable<T>> {
    static void Write(json::Writer& writer, const data::SharedTable<T>& table) { json::WriteTo(writer, table.Get()); }

    static json::Result Read(const json::Value& value, data::SharedTable<T>& out) {
        T table = out.Get();
        json::Result result = json::Read(value, table);
        if (result) out = data::SharedTable<T>(std::move(table));
        return result;
    }
};
