#pragma once

#include "json/Result.h"
#include "json/detail/Source.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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

// The spare room past a string's end that lets a large document be read where it stands
// (json::TextReader::ReadInPlace): what the parser reads ahead.
inline constexpr std::size_t k_inPlacePadding = 64;

// Parses the text (exactly one JSON value, surrounded by optional whitespace) and hands its
// root to `read`.
Result ReadText(std::string_view text, RootReader read);

// A parser and a document buffer kept from one text to the next (json::TextReader).
class ParseBuffers;
struct ParseBuffersDeleter {
    void operator()(ParseBuffers* buffers) const;
};
using ParseBuffersHandle = std::unique_ptr<ParseBuffers, ParseBuffersDeleter>;
ParseBuffersHandle MakeParseBuffers();
// As ReadText, with the parser and the copy of the text kept in `buffers`, which grow to
// the largest text read and are reused.
Result ReadText(std::string_view text, RootReader read, ParseBuffers& buffers);
// As ReadText with `buffers`, but parses `text` where it stands, without the copy: only
// when the string has k_inPlacePadding bytes of spare room past its end (the parser reads
// ahead into them) and holds an object or an array. False when it did not read the text
// that way or the read failed: the caller then reads it with ReadText, which gives the
// outcome and the message. `text` is left as it was either way.
bool ReadTextInPlace(std::string& text, RootReader read, ParseBuffers& buffers);
// The same for `size` bytes at `text` followed by k_inPlacePadding bytes it may write
// (they are zeroed for the parser's read-ahead).
bool ReadTextInPlace(char* text, std::size_t size, RootReader read, ParseBuffers& buffers);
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

// Equality of two texts, for the short ones that member names are, without a call: each is
// read in (overlapping) words from both ends.
[[gnu::always_inline]] inline bool SameText(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (size > 16) return std::memcmp(x, y, size) == 0;
    if (size >= 8) {
        std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        std::memcpy(&x0, x, 8);
        std::memcpy(&y0, y, 8);
        std::memcpy(&x1, x + size - 8, 8);
        std::memcpy(&y1, y + size - 8, 8);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    if (size >= 4) {
        std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        std::memcpy(&x0, x, 4);
        std::memcpy(&y0, y, 4);
        std::memcpy(&x1, x + size - 4, 4);
        std::memcpy(&y1, y + size - 4, 4);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    return size == 0 || (x[0] == y[0] && x[size / 2] == y[size / 2] && x[size - 1] == y[size - 1]);
}

// The member names of a record, with for each the first member of exactly that name (a
// declaration may repeat one; the first wins).
struct MemberNameTable {
    const std::string_view* names;
    const std::size_t* firstOfName;
    std::size_t count;
};

// The member a key names: the one at `expected` when it has exactly that name (members
// mostly arrive in declared order, and a repeated name then names the member after the one
// just read), else the first with exactly that name, else the first whose name matches
// ignoring ASCII case; `count` when none does.
std::size_t FindMemberNameElsewhere(const MemberNameTable& table, std::string_view key, std::size_t expected);
[[gnu::always_inline]] inline std::size_t FindMemberName(const MemberNameTable& table, std::string_view key, std::size_t expected) {
    if (expected < table.count && SameText(table.names[expected], key)) return expected;
    return FindMemberNameElsewhere(table, key, expected);
}

// For a container or record: consumes a null and answers Null, answers `expected` when the
// value is of that kind, else records "expected <what>" and answers Invalid.
SourceKind ExpectContainer(Source& source, SourceKind expected, ReadContext& context);

}  // namespace json::detail
