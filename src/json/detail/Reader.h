#pragma once

#include "json/Result.h"
#include "json/detail/Source.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace json {
class DateTime;
class Value;
}  // namespace json

namespace json::detail {

// The non-template half of the reader: parsing, and the scalar conversions that every
// declared type shares.

using RootReader = FunctionRef<bool(Source& root, ReadContext& context)>;

// Parses the text (exactly one JSON value, surrounded by optional whitespace) and hands its
// root to `read`.
Result ReadText(std::string_view text, RootReader read);
Result ReadValue(const Value& value, RootReader read);

bool ReadTree(Source& source, Value& out, ReadContext& context);
bool ReadBool(Source& source, bool& out, ReadContext& context);
bool ReadSigned(Source& source, std::int64_t& out, std::int64_t min, std::int64_t max, ReadContext& context);
bool ReadUnsigned(Source& source, std::uint64_t& out, std::uint64_t max, ReadContext& context);
bool ReadFloat(Source& source, float& out, ReadContext& context);
bool ReadDouble(Source& source, double& out, ReadContext& context);
bool ReadString(Source& source, std::string& out, ReadContext& context);
bool ReadDateTime(Source& source, DateTime& out, ReadContext& context);

// Finds the element value of a name (exact match first, then ignoring case).
using EnumNameLookup = FunctionRef<bool(std::string_view name, std::int64_t& value)>;
bool ReadEnumValue(Source& source, std::int64_t& out, std::int64_t min, std::int64_t max, EnumNameLookup byName,
                   ReadContext& context);

// Map keys, which are always texts on the wire.
bool ParseSignedKey(std::string_view key, std::int64_t& out, std::int64_t min, std::int64_t max,
                    ReadContext& context);
bool ParseUnsignedKey(std::string_view key, std::uint64_t& out, std::uint64_t max, ReadContext& context);
bool ParseEnumKey(std::string_view key, std::int64_t& out, std::int64_t min, std::int64_t max,
                  EnumNameLookup byName, ReadContext& context);

// The member a key names: the one with exactly that name, else the first whose name matches
// ignoring ASCII case; `count` when none does. Members mostly arrive in declared order, so
// the name at `expected` is tried first.
std::size_t FindMemberName(const std::string_view* names, std::size_t count, std::string_view key,
                           std::size_t expected);

// For a container or record: consumes a null and answers Null, answers `expected` when the
// value is of that kind, else records "expected <what>" and answers Invalid.
SourceKind ExpectContainer(Source& source, SourceKind expected, ReadContext& context);

}  // namespace json::detail
