#pragma once

#include "json/detail/FunctionRef.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace json::detail {

// What went wrong first, and where. Paths read like "Squads[2].Level". The path is not kept
// while reading (that would cost a push and a pop for every member of a document of
// several MB): the first error is recorded alone, and as it unwinds every level that was
// reading a member or an element adds that segment. Keys are held as views, which stay
// valid until the whole read ends.
class ReadContext {
public:
    // Nesting of arrays and objects beyond this fails the read instead of exhausting the stack.
    static constexpr int k_maxDepth = 256;

    // A member of the wrong shape. Answers false so callers can `return ctx.Fail(...)`.
    bool Fail(std::string_view message) { return Record(ErrorKind::Shape, message); }
    // Text that is not JSON.
    bool Malformed(std::string_view detail) { return Record(ErrorKind::Malformed, detail); }

    // For a level whose member or element just failed to read: adds its segment to the
    // error's path. Does nothing when no error was recorded (a visitor that stopped early).
    void AddKey(std::string_view key) {
        if (m_failed) m_path.push_back({key, 0, false});
    }
    void AddIndex(std::size_t index) {
        if (m_failed) m_path.push_back({{}, index, true});
    }

    bool Enter() {
        if (m_depth >= k_maxDepth) return Record(ErrorKind::Depth, "nested too deeply");
        ++m_depth;
        return true;
    }
    void Leave() { --m_depth; }

    bool Failed() const { return m_failed; }
    // The message of the first error, its path in front; empty when there was none.
    std::string TakeError();

private:
    enum class ErrorKind { Shape, Malformed, Depth };
    struct Segment {
        std::string_view key;
        std::size_t index;
        bool isIndex;
    };

    bool Record(ErrorKind kind, std::string_view message);

    // Innermost first.
    std::vector<Segment> m_path;
    std::string m_message;
    ErrorKind m_kind = ErrorKind::Shape;
    bool m_failed = false;
    int m_depth = 0;
};

enum class SourceKind { Null, Bool, Number, String, Array, Object, Invalid };

// One JSON value to read from: a node of a document being parsed, or of a json::Value.
// Every call answers false (Kind: Invalid) after recording the error in the context. Each
// value is consumed at most once, in document order; a value left unconsumed is skipped.
class Source {
public:
    using ElementVisitor = FunctionRef<bool(Source& element)>;
    using MemberVisitor = FunctionRef<bool(std::string_view key, Source& value)>;

    virtual SourceKind Kind(ReadContext& context) = 0;
    virtual bool Null(ReadContext& context) = 0;
    virtual bool Bool(bool& out, ReadContext& context) = 0;
    // The number's own text, e.g. "1.50" or "-3e7".
    virtual bool NumberText(std::string_view& out, ReadContext& context) = 0;
    // Unescaped; valid until the whole read ends.
    virtual bool String(std::string_view& out, ReadContext& context) = 0;
    virtual bool Elements(ElementVisitor visit, ReadContext& context) = 0;
    // Keys are unescaped and valid until the whole read ends.
    virtual bool Members(MemberVisitor visit, ReadContext& context) = 0;
    // Consumes the value without keeping it (checking that it is well-formed JSON).
    virtual bool Skip(ReadContext& context) = 0;

    // The conversions of the member types read most. Each does what the matching function
    // of json/detail/Reader.h does with the calls above; a source may take a shorter way
    // to the same outcome, message for message.
    virtual bool ReadSigned(std::int64_t& out, std::int64_t min, std::int64_t max, ReadContext& context);
    virtual bool ReadUnsigned(std::uint64_t& out, std::uint64_t max, ReadContext& context);
    virtual bool ReadFloat(float& out, ReadContext& context);
    virtual bool ReadString(std::string& out, ReadContext& context);

protected:
    ~Source() = default;
};

}  // namespace json::detail
