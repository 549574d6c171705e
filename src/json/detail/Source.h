#pragma once

#include "json/detail/FunctionRef.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace json::detail {

// Where a read is and what went wrong first. Paths read like "Squads[2].Level".
class ReadContext {
public:
    // Nesting of arrays and objects beyond this fails the read instead of exhausting the stack.
    static constexpr int k_maxDepth = 256;

    // A member of the wrong shape. Answers false so callers can `return ctx.Fail(...)`.
    bool Fail(std::string_view message);
    // Text that is not JSON.
    bool Malformed(std::string_view detail);

    void PushKey(std::string_view key) { m_path.push_back({key, 0, false}); }
    void PushIndex(std::size_t index) { m_path.push_back({{}, index, true}); }
    void Pop() { m_path.pop_back(); }

    bool Enter();
    void Leave() { --m_depth; }

    bool Failed() const { return !m_error.empty(); }
    std::string TakeError() { return std::move(m_error); }

private:
    struct Segment {
        std::string_view key;
        std::size_t index;
        bool isIndex;
    };

    std::string Path() const;
    bool SetError(std::string message);

    std::vector<Segment> m_path;
    std::string m_error;
    int m_depth = 0;
};

// Pushes a path segment for the lifetime of the scope.
class PathScope {
public:
    PathScope(ReadContext& context, std::string_view key) : m_context(context) { context.PushKey(key); }
    PathScope(ReadContext& context, std::size_t index) : m_context(context) { context.PushIndex(index); }
    ~PathScope() { m_context.Pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    ReadContext& m_context;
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

protected:
    ~Source() = default;
};

}  // namespace json::detail
