/*
 * Walks and edits the packed string behind a small text map. Iteration decodes one entry at a time
 * into views of that string, and counting, lookup, replacement and JSON writing are all loops over
 * it. Changing the map can therefore invalidate its iterators and the views that Find returned.
 */
#include "data/PackedTextMap.h"

#include "data/PackedBytes.h"
#include "data/PackedMap.h"

namespace data {
namespace {

using packed::AppendLength;
using packed::TakeLength;

void AppendEntry(std::string& bytes, std::string_view key, std::string_view value) {
    AppendLength(bytes, key.size());
    AppendLength(bytes, value.size());
    bytes.append(key);
    bytes.append(value);
}

} // namespace

void PackedTextMap::const_iterator::Decode() {
    if (m_at >= m_bytes.size()) {
        // Clamping makes a finished iterator equal to end(), since the comparison looks only at
        // m_at.
        m_at = m_bytes.size();
        return;
    }
    std::size_t at = m_at;
    const std::size_t keySize = TakeLength(m_bytes, at);
    const std::size_t valueSize = TakeLength(m_bytes, at);
    m_entry = {m_bytes.substr(at, keySize), m_bytes.substr(at + keySize, valueSize)};
    // For "Food" -> "36+20" at offset 0, the two lengths take one byte each, so the key starts at
    // 2, the value at 6 and the next entry at 11.
    m_next = at + keySize + valueSize;
}

std::size_t PackedTextMap::size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }

std::optional<std::string_view> PackedTextMap::Find(std::string_view key) const {
    for (const auto& [entryKey, value] : *this) {
        if (entryKey == key) return value;
    }
    return std::nullopt;
}

void PackedTextMap::insert_or_assign(std::string_view key, std::string_view value) {
    if (!contains(key)) {
        AppendEntry(m_bytes, key, value);
        return;
    }
    // Rebuilt with the new value in the key's place; `key` and `value` may point into the
    // bytes being replaced, so the old bytes stay alive until the end.
    std::string rebuilt;
    rebuilt.reserve(m_bytes.size() + value.size());
    // The loop reads views of m_bytes, so the result goes to a separate string. Other entries are
    // copied in their existing order.
    for (const auto& [entryKey, entryValue] : *this) AppendEntry(rebuilt, entryKey, entryKey == key ? value : entryValue);
    m_bytes.swap(rebuilt);
}

} // namespace data

void json::Converter<data::PackedTextMap>::Write(json::Writer& writer, const data::PackedTextMap& map) {
    writer.BeginObject();
    for (const auto& [key, value] : map) {
        writer.Key(key);
        writer.Value(value);
    }
    writer.EndObject();
}

json::Result json::Converter<data::PackedTextMap>::Read(const json::Value& value, data::PackedTextMap& out) {
    return json::Read(value, out);
}

bool json::Converter<data::PackedTextMap>::ReadFrom(json::detail::Source& source, data::PackedTextMap& out,
                                                    json::detail::ReadContext& context) {
    return data::packed::ReadEntries<std::string>(source, out, context);
}
