/*
 * Keeps the per-thread state behind the scratch storage of reads, and writes a generic value by
 * walking its tree recursively.
 */
#include "json/Json.h"

namespace json::detail {

bool& ScratchTrimming() {
    thread_local bool trimming = false;
    return trimming;
}

// Each ScratchVector pool adds its release function here when a thread first uses it, so
// ReleaseScratch reaches the pools of every item type without knowing the types.
std::vector<void (*)()>& ScratchReleasers() {
    thread_local std::vector<void (*)()> releasers;
    return releasers;
}

void WriteTree(Writer& writer, const Value& value) {
    switch (value.Kind()) {
    case ValueKind::Null: writer.Null(); break;
    case ValueKind::Bool: writer.Value(*value.AsBool()); break;
    // The number's stored text goes out as it is, so no digits are lost through a conversion.
    case ValueKind::Number: writer.Raw(value.Text()); break;
    case ValueKind::String: writer.Value(std::string_view(value.Text())); break;
    case ValueKind::Array:
        writer.BeginArray();
        for (const Value& item : value.Items()) WriteTree(writer, item);
        writer.EndArray();
        break;
    case ValueKind::Object:
        writer.BeginObject();
        for (const Value::Member& member : value.Members()) {
            writer.Key(member.first);
            WriteTree(writer, member.second);
        }
        writer.EndObject();
        break;
    }
}

}  // namespace json::detail

namespace json {

void ReleaseScratch() {
    for (void (*release)() : detail::ScratchReleasers()) release();
}

}  // namespace json
