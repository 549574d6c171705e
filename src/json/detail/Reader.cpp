#include "json/detail/Reader.h"

#include "json/DateTime.h"
#include "json/Echo.h"
#include "json/Value.h"
#include "json/detail/TextParse.h"

#include <simdjson.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace json::detail {
namespace {

namespace ondemand = simdjson::ondemand;

bool Malformed(ReadContext& context, simdjson::error_code error) {
    return context.Malformed(simdjson::error_message(error));
}

class DepthScope {
public:
    explicit DepthScope(ReadContext& context) : m_context(context), m_entered(context.Enter()) {}
    ~DepthScope() {
        if (m_entered) m_context.Leave();
    }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    bool Entered() const { return m_entered; }

private:
    ReadContext& m_context;
    bool m_entered;
};

// Whether the text holds a backslash. Reads the text in whole 8-byte words, up to 7 bytes
// past its end: only for text inside the padded copy of the document, whose padding covers that.
bool HasBackslash(const char* text, std::size_t size) {
    if constexpr (std::endian::native != std::endian::little) {
        return std::memchr(text, '\\', size) != nullptr;
    } else {
        constexpr std::uint64_t k_ones = 0x0101010101010101;
        constexpr std::uint64_t k_highs = 0x8080808080808080;
        constexpr std::uint64_t k_backslashes = k_ones * static_cast<unsigned char>('\\');
        // Flags the bytes of a word that are backslashes; a flag may be false only above a
        // true one, so cutting off the bytes past the end keeps the answer exact.
        const auto backslashes = [](const char* at) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, sizeof word);
            const std::uint64_t x = word ^ k_backslashes;
            return (x - k_ones) & ~x & k_highs;
        };
        std::size_t offset = 0;
        for (; offset + 8 <= size; offset += 8) {
            if (backslashes(text + offset) != 0) return true;
        }
        const std::size_t rest = size - offset;
        return rest != 0 && (backslashes(text + offset) & ((std::uint64_t{1} << (8 * rest)) - 1)) != 0;
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view TrimBlanks(std::string_view token) {
    while (!token.empty() && IsBlank(token.back())) token.remove_suffix(1);
    return token;
}

// The text of a string token without escapes, straight from the document; false when the
// token is not a string or holds an escape (which only the parser can undo). A token runs up
// to the next one: the parse checked that a string's closing quote ends it but for blanks,
// and without a backslash no quote comes before that one.
bool RawString(std::string_view token, std::string_view& out) {
    if (token.empty() || token.front() != '"') return false;
    token = TrimBlanks(token);
    if (token.size() < 2 || token.back() != '"') return false;
    const std::string_view text = token.substr(1, token.size() - 2);
    if (HasBackslash(text.data(), text.size())) return false;
    out = text;
    return true;
}

// The key of an object member, where it stands in the document (the member's value token
// follows it after blanks, a colon and blanks); false when it holds an escape.
bool RawKey(const char* start, const char* valueToken, std::string_view& out) {
    const char* end = valueToken;
    while (end > start && IsBlank(end[-1])) --end;
    if (end == start || end[-1] != ':') return false;
    --end;
    while (end > start && IsBlank(end[-1])) --end;
    if (end == start || end[-1] != '"') return false;
    --end;
    const auto size = static_cast<std::size_t>(end - start);
    if (HasBackslash(start, size)) return false;
    out = std::string_view(start, size);
    return true;
}

// A token of one to nine digits without a leading zero, blanks after it allowed, as most
// integers of a document are; false for anything else, which the full parse then takes.
[[gnu::always_inline]] inline bool ShortDigits(std::string_view token, std::uint64_t& out) {
    std::size_t size = 0;
    std::uint64_t value = 0;
    while (size < token.size() && size < 10 && token[size] >= '0' && token[size] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(token[size] - '0');
        ++size;
    }
    if (size == 0 || size > 9 || (size > 1 && token[0] == '0')) return false;
    for (std::size_t i = size; i < token.size(); ++i) {
        if (!IsBlank(token[i])) return false;
    }
    out = value;
    return true;
}

// A token of a few digits with an optional fraction and sign (blanks after it allowed), as
// most floats of a document are, taken without a call: digits and power of ten both exact
// in a float, so one division rounds correctly, as the full parse (ParseFloatToken) does
// for the same digits. False for anything else, which the full parse then takes.
[[gnu::always_inline]] inline bool ShortDecimal(std::string_view token, float& out) {
    constexpr float k_powersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f};
    std::size_t at = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (negative) ++at;
    const std::size_t integerStart = at;
    std::uint32_t mantissa = 0;
    while (at < token.size() && at - integerStart < 8 && token[at] >= '0' && token[at] <= '9') {
        mantissa = mantissa * 10 + static_cast<std::uint32_t>(token[at] - '0');
        ++at;
    }
    const std::size_t integerDigits = at - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && token[integerStart] == '0')) return false;
    std::size_t fractionDigits = 0;
    if (at < token.size() && token[at] == '.') {
        ++at;
        while (at < token.size() && integerDigits + fractionDigits < 8 && token[at] >= '0' && token[at] <= '9') {
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(token[at] - '0');
            ++at;
            ++fractionDigits;
        }
        if (fractionDigits == 0) return false;
    }
    for (std::size_t i = at; i < token.size(); ++i) {
        if (!IsBlank(token[i])) return false;  // more digits, an exponent, or no number at all
    }
    if (mantissa > (1u << 24)) return false;
    const float value = static_cast<float>(mantissa) / k_powersOfTen[fractionDigits];
    out = negative ? -value : value;
    return true;
}

bool StartsNumber(std::string_view token) {
    return !token.empty() && (token.front() == '-' || (token.front() >= '0' && token.front() <= '9'));
}

// A value of a document being parsed on demand. Scalars are checked as they are taken, and
// skipped values are walked and checked too, so that malformed text is always an error and
// never a partial success.
class OnDemandSource final : public Source {
public:
    explicit OnDemandSource(ondemand::value value) : m_value(value) {}

    SourceKind Kind(ReadContext& context) override {
        ondemand::json_type type{};
        if (const auto error = m_value.type().get(type)) {
            Malformed(context, error);
            return SourceKind::Invalid;
        }
        switch (type) {
        case ondemand::json_type::array: return SourceKind::Array;
        case ondemand::json_type::object: return SourceKind::Object;
        case ondemand::json_type::number: return SourceKind::Number;
        case ondemand::json_type::string: return SourceKind::String;
        case ondemand::json_type::boolean: return SourceKind::Bool;
        case ondemand::json_type::null: return SourceKind::Null;
        }
        context.Malformed("unexpected token");
        return SourceKind::Invalid;
    }

    bool Null(ReadContext& context) override {
        bool isNull = false;
        if (const auto error = m_value.is_null().get(isNull)) return Malformed(context, error);
        return isNull || context.Malformed("invalid literal");
    }

    bool Bool(bool& out, ReadContext& context) override {
        if (const auto error = m_value.get_bool().get(out)) return Malformed(context, error);
        return true;
    }

    bool NumberText(std::string_view& out, ReadContext& context) override {
        const std::string_view token = TrimBlanks(m_value.raw_json_token());
        if (!IsJsonNumber(token)) return context.Malformed("invalid number");
        out = token;
        return true;
    }

    bool String(std::string_view& out, ReadContext& context) override {
        if (TakeRawString(out)) return true;
        if (const auto error = m_value.get_string().get(out)) return Malformed(context, error);
        return true;
    }

    bool Elements(ElementVisitor visit, ReadContext& context) override {
        const DepthScope depth(context);
        if (!depth.Entered()) return false;
        ondemand::array array;
        if (const auto error = m_value.get_array().get(array)) return Malformed(context, error);
        for (auto element : array) {
            ondemand::value value;
            if (const auto error = std::move(element).get(value)) return Malformed(context, error);
            OnDemandSource child(value);
            if (!visit(child)) return false;
        }
        return true;
    }

    bool Members(MemberVisitor visit, ReadContext& context) override {
        const DepthScope depth(context);
        if (!depth.Entered()) return false;
        ondemand::object object;
        if (const auto error = m_value.get_object().get(object)) return Malformed(context, error);
        for (auto member : object) {
            ondemand::field field;
            if (const auto error = std::move(member).get(field)) return Malformed(context, error);
            // Most keys have no escape: their text is used where it stands.
            std::string_view key;
            if (!RawKey(field.key().raw(), field.value().raw_json_token().data(), key)) {
                if (const auto error = field.unescaped_key().get(key)) return Malformed(context, error);
            }
            OnDemandSource child(field.value());
            if (!visit(key, child)) return false;
        }
        return true;
    }

    bool Skip(ReadContext& context) override {
        std::string_view text;
        bool flag = false;
        switch (Kind(context)) {
        case SourceKind::Null: return Null(context);
        case SourceKind::Bool: return Bool(flag, context);
        case SourceKind::Number: return NumberText(text, context);
        case SourceKind::String: return String(text, context);
        case SourceKind::Array:
            return Elements([&](Source& element) { return element.Skip(context); }, context);
        case SourceKind::Object:
            return Members([&](std::string_view, Source& value) { return value.Skip(context); }, context);
        case SourceKind::Invalid: return false;
        }
        return false;
    }

    // Number tokens are converted in one pass that also checks their grammar; everything
    // else (numbers inside strings, nulls, wrong shapes) takes the general way.
    bool ReadSigned(std::int64_t& out, std::int64_t min, std::int64_t max, ReadContext& context) override {
        const std::string_view token = m_value.raw_json_token();
        if (!StartsNumber(token)) return Source::ReadSigned(out, min, max, context);
        std::int64_t value = 0;
        // Most integers of a document are a few plain digits, taken here without a call.
        if (std::uint64_t digits = 0; ShortDigits(token, digits)) {
            value = static_cast<std::int64_t>(digits);
            if (value < min || value > max) return context.Fail("integer out of range");
            out = value;
            return true;
        }
        switch (ParseInt64Token(TrimBlanks(token), value)) {
        case TokenParse::Ok:
            if (value < min || value > max) return context.Fail("integer out of range");
            out = value;
            return true;
        case TokenParse::OutOfRange: return context.Fail("integer out of range");
        case TokenParse::NotInteger: return context.Fail("expected an integer");
        case TokenParse::NotNumber: break;
        }
        return context.Malformed("invalid number");
    }

    bool ReadUnsigned(std::uint64_t& out, std::uint64_t max, ReadContext& context) override {
        const std::string_view token = m_value.raw_json_token();
        if (!StartsNumber(token)) return Source::ReadUnsigned(out, max, context);
        std::uint64_t value = 0;
        switch (ParseUInt64Token(TrimBlanks(token), value)) {
        case TokenParse::Ok:
            if (value > max) return context.Fail("integer out of range");
            out = value;
            return true;
        case TokenParse::OutOfRange: return context.Fail("integer out of range");
        case TokenParse::NotInteger: return context.Fail("expected an integer");
        case TokenParse::NotNumber: break;
        }
        return context.Malformed("invalid number");
    }

    bool ReadFloat(float& out, ReadContext& context) override {
        const std::string_view token = m_value.raw_json_token();
        if (!StartsNumber(token)) return Source::ReadFloat(out, context);
        if (ShortDecimal(token, out)) return true;
        switch (ParseFloatToken(TrimBlanks(token), out)) {
        case TokenParse::Ok: return true;
        case TokenParse::NotNumber: break;
        default: return context.Fail("expected a number");
        }
        return context.Malformed("invalid number");
    }

    bool ReadString(std::string& out, ReadContext& context) override {
        std::string_view text;
        if (!TakeRawString(text)) return Source::ReadString(out, context);
        out.assign(text);
        return true;
    }

private:
    // A string without escapes, consumed as get_string() consumes it (a string left
    // unconsumed would be skipped differently: followed by a colon, as a key) but without
    // copying it out.
    bool TakeRawString(std::string_view& out) {
        if (!RawString(m_value.raw_json_token(), out)) return false;
        ondemand::raw_json_string raw;
        return !m_value.get_raw_json_string().get(raw);
    }

    ondemand::value m_value;
};

class ValueSource final : public Source {
public:
    explicit ValueSource(const Value& value) : m_value(value) {}

    SourceKind Kind(ReadContext&) override {
        switch (m_value.Kind()) {
        case ValueKind::Null: return SourceKind::Null;
        case ValueKind::Bool: return SourceKind::Bool;
        case ValueKind::Number: return SourceKind::Number;
        case ValueKind::String: return SourceKind::String;
        case ValueKind::Array: return SourceKind::Array;
        case ValueKind::Object: return SourceKind::Object;
        }
        return SourceKind::Null;
    }

    bool Null(ReadContext& context) override { return m_value.IsNull() || context.Fail("expected null"); }

    bool Bool(bool& out, ReadContext& context) override {
        if (!m_value.IsBool()) return context.Fail("expected true or false");
        out = *m_value.AsBool();
        return true;
    }

    bool NumberText(std::string_view& out, ReadContext& context) override {
        if (!m_value.IsNumber()) return context.Fail("expected a number");
        out = m_value.Text();
        return true;
    }

    bool String(std::string_view& out, ReadContext& context) override {
        if (!m_value.IsString()) return context.Fail("expected a string");
        out = m_value.Text();
        return true;
    }

    bool Elements(ElementVisitor visit, ReadContext& context) override {
        const DepthScope depth(context);
        if (!depth.Entered()) return false;
        for (const Value& item : m_value.Items()) {
            ValueSource child(item);
            if (!visit(child)) return false;
        }
        return true;
    }

    bool Members(MemberVisitor visit, ReadContext& context) override {
        const DepthScope depth(context);
        if (!depth.Entered()) return false;
        for (const Value::Member& member : m_value.Members()) {
            ValueSource child(member.second);
            if (!visit(member.first, child)) return false;
        }
        return true;
    }

    bool Skip(ReadContext&) override { return true; }

private:
    const Value& m_value;
};

// The text of a number, or of a number written inside a string (`quoted`).
bool NumberTextOf(Source& source, std::string_view& text, bool& quoted, ReadContext& context) {
    const SourceKind kind = source.Kind(context);
    quoted = kind == SourceKind::String;
    switch (kind) {
    case SourceKind::Invalid: return false;
    case SourceKind::Number: return source.NumberText(text, context);
    case SourceKind::String: return source.String(text, context);
    default: return context.Fail("expected a number");
    }
}

bool IntegerInRange(std::string_view text, std::int64_t& out, std::int64_t min, std::int64_t max,
                    ReadContext& context) {
    std::int64_t value = 0;
    switch (ParseInt64(text, value)) {
    case IntegerParse::Ok:
        if (value < min || value > max) return context.Fail("integer out of range");
        out = value;
        return true;
    case IntegerParse::OutOfRange: return context.Fail("integer out of range");
    case IntegerParse::NotInteger: break;
    }
    return context.Fail(IsJsonNumber(text) ? "expected an integer" : "expected a number");
}

bool UnsignedInRange(std::string_view text, std::uint64_t& out, std::uint64_t max, ReadContext& context) {
    std::uint64_t value = 0;
    switch (ParseUInt64(text, value)) {
    case IntegerParse::Ok:
        if (value > max) return context.Fail("integer out of range");
        out = value;
        return true;
    case IntegerParse::OutOfRange: return context.Fail("integer out of range");
    case IntegerParse::NotInteger: break;
    }
    return context.Fail(IsJsonNumber(text) ? "expected an integer" : "expected a number");
}

// Objects of a free-form value that grow beyond this get a key index while they are read,
// so that a huge object with many keys cannot make the duplicate check quadratic.
constexpr std::size_t k_treeIndexThreshold = 16;

// The error of a read that failed; a failure that recorded nothing (or only an empty
// message at the root) reads as "unreadable value".
Result FailedRead(ReadContext& context) {
    std::string error = context.TakeError();
    if (error.empty()) error = "unreadable value";
    return Result::Error(std::move(error));
}

}  // namespace

bool ReadContext::Record(ErrorKind kind, std::string_view message) {
    if (!m_failed) {
        m_failed = true;
        m_kind = kind;
        m_message.assign(message);
    }
    return false;
}

std::string ReadContext::TakeError() {
    if (!m_failed) return {};
    std::string path;
    for (auto segment = m_path.rbegin(); segment != m_path.rend(); ++segment) {
        if (segment->isIndex) {
            path += '[';
            path += std::to_string(segment->index);
            path += ']';
        } else {
            if (!path.empty()) path += '.';
            path += EchoBare(segment->key, "a key");
        }
    }
    switch (m_kind) {
    case ErrorKind::Shape: return path.empty() ? std::move(m_message) : path + ": " + m_message;
    case ErrorKind::Malformed:
        return "malformed JSON" + (path.empty() ? std::string() : " at " + path) + ": " + m_message;
    case ErrorKind::Depth: break;
    }
    return path + (m_path.empty() ? "" : ": ") + m_message;
}

bool Source::ReadSigned(std::int64_t& out, std::int64_t min, std::int64_t max, ReadContext& context) {
    return detail::ReadSigned(*this, out, min, max, context);
}

bool Source::ReadUnsigned(std::uint64_t& out, std::uint64_t max, ReadContext& context) {
    return detail::ReadUnsigned(*this, out, max, context);
}

bool Source::ReadFloat(float& out, ReadContext& context) { return detail::ReadFloat(*this, out, context); }

bool Source::ReadString(std::string& out, ReadContext& context) { return detail::ReadString(*this, out, context); }

class ParseBuffers {
public:
    // Copies the text inside brackets into the kept buffer, growing it when the text does
    // not fit; null when the text is too large to copy.
    const char* Bracketed(std::string_view text) {
        const std::size_t needed = text.size() + 2 + simdjson::SIMDJSON_PADDING;
        if (needed < text.size()) return nullptr;
        if (needed > m_capacity) {
            m_text.reset(new (std::nothrow) char[needed]);
            m_capacity = m_text ? needed : 0;
            if (!m_text) return nullptr;
        }
        char* buffer = m_text.get();
        buffer[0] = '[';
        if (!text.empty()) std::memcpy(buffer + 1, text.data(), text.size());
        buffer[text.size() + 1] = ']';
        // The parser reads ahead into the padding; it must not hold an earlier text's bytes.
        std::memset(buffer + text.size() + 2, 0, simdjson::SIMDJSON_PADDING);
        return buffer;
    }
    std::size_t Capacity() const { return m_capacity; }

    ondemand::parser parser;

private:
    std::unique_ptr<char[]> m_text;
    std::size_t m_capacity = 0;
};

void ParseBuffersDeleter::operator()(ParseBuffers* buffers) const { delete buffers; }

ParseBuffersHandle MakeParseBuffers() { return ParseBuffersHandle(new ParseBuffers()); }

Result ReadText(std::string_view text, RootReader read) {
    ParseBuffers buffers;
    return ReadText(text, read, buffers);
}

Result ReadText(std::string_view text, RootReader read, ParseBuffers& buffers) {
    // The text goes inside brackets so that every root, a scalar included, is an array
    // element; exactly one element and nothing after the closing bracket means exactly one value.
    const char* bracketed = buffers.Bracketed(text);
    if (bracketed == nullptr) return Result::Error("text too large");
    const simdjson::padded_string_view padded(bracketed, text.size() + 2, buffers.Capacity());

    ondemand::parser& parser = buffers.parser;
    ondemand::document document;
    ReadContext context;
    if (const auto error = parser.iterate(padded).get(document)) {
        Malformed(context, error);
        return Result::Error(context.TakeError());
    }
    ondemand::array roots;
    if (const auto error = document.get_array().get(roots)) {
        Malformed(context, error);
        return Result::Error(context.TakeError());
    }
    std::size_t count = 0;
    for (auto root : roots) {
        ondemand::value value;
        if (const auto error = std::move(root).get(value)) {
            Malformed(context, error);
            return Result::Error(context.TakeError());
        }
        if (++count > 1) {
            context.Malformed("more than one value");
            return Result::Error(context.TakeError());
        }
        OnDemandSource source(value);
        if (!read(source, context)) return FailedRead(context);
    }
    if (count == 0) {
        context.Malformed("no value");
        return Result::Error(context.TakeError());
    }
    // Past the closing bracket the document has no location left; any token there is extra text.
    const char* extra = nullptr;
    if (!document.current_location().get(extra)) {
        context.Malformed("unexpected text after the value");
        return Result::Error(context.TakeError());
    }
    return Result::Ok();
}

bool ReadTextInPlace(std::string& text, RootReader read, ParseBuffers& buffers) {
    const std::size_t size = text.size();
    if (text.capacity() - size < k_inPlacePadding) return false;
    // The padding fits in the string's spare room, so this neither moves nor copies it.
    text.resize(size + k_inPlacePadding);
    const bool ok = ReadTextInPlace(text.data(), size, read, buffers);
    text.resize(size);
    return ok;
}

bool ReadTextInPlace(char* text, std::size_t size, RootReader read, ParseBuffers& buffers) {
    static_assert(k_inPlacePadding == simdjson::SIMDJSON_PADDING);
    const std::string_view view(text, size);
    const std::size_t first = view.find_first_not_of(" \t\n\r");
    // A scalar root is no container to iterate: the bracketed read takes it.
    if (first == std::string_view::npos || (view[first] != '{' && view[first] != '[')) return false;
    // The parser reads ahead into the padding, which must not hold bytes of an earlier text.
    std::memset(text + size, 0, k_inPlacePadding);
    const simdjson::padded_string_view padded(text, size, size + k_inPlacePadding);
    ReadContext context;
    bool ok = false;
    ondemand::document document;
    if (!buffers.parser.iterate(padded).get(document)) {
        ondemand::value root;
        if (!document.get_value().get(root)) {
            OnDemandSource source(root);
            // Past the root the document has no location left, as in ReadText.
            const char* extra = nullptr;
            ok = read(source, context) && document.current_location().get(extra) != simdjson::SUCCESS;
        }
    }
    return ok;
}

Result ReadValue(const Value& value, RootReader read) {
    ReadContext context;
    ValueSource source(value);
    if (!read(source, context)) return FailedRead(context);
    return Result::Ok();
}

bool ReadTree(Source& source, Value& out, ReadContext& context) {
    switch (source.Kind(context)) {
    case SourceKind::Invalid: return false;
    case SourceKind::Null:
        if (!source.Null(context)) return false;
        out = Value();
        return true;
    case SourceKind::Bool: {
        bool flag = false;
        if (!source.Bool(flag, context)) return false;
        out = Value(flag);
        return true;
    }
    case SourceKind::Number: {
        std::string_view text;
        if (!source.NumberText(text, context)) return false;
        std::optional<Value> number = Value::MakeNumber(text);
        if (!number) return context.Malformed("invalid number");
        out = std::move(*number);
        return true;
    }
    case SourceKind::String: {
        std::string_view text;
        if (!source.String(text, context)) return false;
        out = Value(std::string(text));
        return true;
    }
    case SourceKind::Array: {
        std::vector<Value> items;
        const bool ok = source.Elements(
            [&](Source& element) {
                Value item;
                if (!ReadTree(element, item, context)) {
                    context.AddIndex(items.size());
                    return false;
                }
                items.push_back(std::move(item));
                return true;
            },
            context);
        if (!ok) return false;
        out = Value::MakeArray(std::move(items));
        return true;
    }
    case SourceKind::Object: {
        // A repeated key replaces the earlier value in its place. Keys from the source stay
        // valid for the whole read, so the index can hold views of them.
        std::vector<Value::Member> members;
        std::vector<std::string_view> keys;
        std::unordered_map<std::string_view, std::size_t> index;
        const bool ok = source.Members(
            [&](std::string_view key, Source& value) {
                Value item;
                if (!ReadTree(value, item, context)) {
                    context.AddKey(key);
                    return false;
                }
                std::size_t position = keys.size();
                if (!index.empty()) {
                    const auto found = index.find(key);
                    if (found != index.end()) position = found->second;
                } else {
                    for (std::size_t i = 0; i < keys.size(); ++i) {
                        if (keys[i] == key) {
                            position = i;
                            break;
                        }
                    }
                }
                if (position < keys.size()) {
                    members[position].second = std::move(item);
                    return true;
                }
                keys.push_back(key);
                members.emplace_back(std::string(key), std::move(item));
                if (!index.empty()) {
                    index.emplace(key, keys.size() - 1);
                } else if (keys.size() > k_treeIndexThreshold) {
                    for (std::size_t i = 0; i < keys.size(); ++i) index.emplace(keys[i], i);
                }
                return true;
            },
            context);
        if (!ok) return false;
        out = Value::MakeObject(std::move(members));
        return true;
    }
    }
    return false;
}

bool ReadBool(Source& source, bool& out, ReadContext& context) {
    const SourceKind kind = source.Kind(context);
    switch (kind) {
    case SourceKind::Invalid: return false;
    case SourceKind::Bool: return source.Bool(out, context);
    case SourceKind::String: {
        std::string_view text;
        if (!source.String(text, context)) return false;
        if (EqualsIgnoreCase(text, "true")) {
            out = true;
            return true;
        }
        if (EqualsIgnoreCase(text, "false")) {
            out = false;
            return true;
        }
        return context.Fail("expected true or false");
    }
    case SourceKind::Number: {
        // As the server's reader does: any number other than zero is true.
        std::string_view text;
        double number = 0;
        if (!source.NumberText(text, context)) return false;
        if (!ParseDouble(text, number, false)) return context.Malformed("invalid number");
        out = number != 0;
        return true;
    }
    default: return context.Fail("expected true or false");
    }
}

bool ReadSigned(Source& source, std::int64_t& out, std::int64_t min, std::int64_t max, ReadContext& context) {
    std::string_view text;
    bool quoted = false;
    return NumberTextOf(source, text, quoted, context) && IntegerInRange(text, out, min, max, context);
}

bool ReadUnsigned(Source& source, std::uint64_t& out, std::uint64_t max, ReadContext& context) {
    std::string_view text;
    bool quoted = false;
    return NumberTextOf(source, text, quoted, context) && UnsignedInRange(text, out, max, context);
}

bool ReadFloat(Source& source, float& out, ReadContext& context) {
    std::string_view text;
    bool quoted = false;
    if (!NumberTextOf(source, text, quoted, context)) return false;
    return ParseFloat(text, out, quoted) || context.Fail("expected a number");
}

bool ReadDouble(Source& source, double& out, ReadContext& context) {
    std::string_view text;
    bool quoted = false;
    if (!NumberTextOf(source, text, quoted, context)) return false;
    return ParseDouble(text, out, quoted) || context.Fail("expected a number");
}

bool ReadString(Source& source, std::string& out, ReadContext& context) {
    std::string_view text;
    switch (source.Kind(context)) {
    case SourceKind::Invalid: return false;
    case SourceKind::Null:
        if (!source.Null(context)) return false;
        out.clear();
        return true;
    case SourceKind::String:
        if (!source.String(text, context)) return false;
        out.assign(text);
        return true;
    case SourceKind::Number:
        // The number's own text, as the server's reader accepts numbers for strings.
        if (!source.NumberText(text, context)) return false;
        out.assign(text);
        return true;
    case SourceKind::Bool: {
        bool flag = false;
        if (!source.Bool(flag, context)) return false;
        out = flag ? "True" : "False";
        return true;
    }
    default: return context.Fail("expected a string");
    }
}

bool ReadDateTime(Source& source, DateTime& out, ReadContext& context) {
    const SourceKind kind = source.Kind(context);
    if (kind == SourceKind::Invalid) return false;
    if (kind != SourceKind::String) return context.Fail("expected a date-time");
    std::string_view text;
    if (!source.String(text, context)) return false;
    const std::optional<DateTime> parsed = DateTime::Parse(text);
    if (!parsed) return context.Fail("expected a date-time (yyyy-MM-ddTHH:mm:ss), not " + Echo(text, "a text"));
    out = *parsed;
    return true;
}

bool ReadEnumValue(Source& source, std::int64_t& out, std::int64_t min, std::int64_t max, EnumNameLookup byName,
                   ReadContext& context) {
    const SourceKind kind = source.Kind(context);
    std::string_view text;
    switch (kind) {
    case SourceKind::Invalid: return false;
    case SourceKind::Number:
        if (!source.NumberText(text, context)) return false;
        return IntegerInRange(text, out, min, max, context);
    case SourceKind::String:
        if (!source.String(text, context)) return false;
        return ParseEnumKey(text, out, min, max, byName, context);
    default: return context.Fail("expected an element name or number");
    }
}

bool ParseSignedKey(std::string_view key, std::int64_t& out, std::int64_t min, std::int64_t max,
                    ReadContext& context) {
    return IntegerInRange(key, out, min, max, context);
}

bool ParseUnsignedKey(std::string_view key, std::uint64_t& out, std::uint64_t max, ReadContext& context) {
    return UnsignedInRange(key, out, max, context);
}

bool ParseEnumKey(std::string_view key, std::int64_t& out, std::int64_t min, std::int64_t max,
                  EnumNameLookup byName, ReadContext& context) {
    if (byName(key, out)) return true;
    if (IsJsonNumber(key)) return IntegerInRange(key, out, min, max, context);
    return context.Fail(Echo(key, "a text") + " is not an element name");
}

std::size_t FindMemberNameElsewhere(const MemberNameTable& table, std::string_view key, std::size_t expected) {
    // A member left out of the text: the key names one further on.
    for (std::size_t i = expected + 1; i < table.count; ++i) {
        if (SameText(table.names[i], key)) return table.firstOfName[i];
    }
    for (std::size_t i = 0; i < expected && i < table.count; ++i) {
        if (SameText(table.names[i], key)) return table.firstOfName[i];
    }
    for (std::size_t i = 0; i < table.count; ++i) {
        if (EqualsIgnoreCase(table.names[i], key)) return i;
    }
    return table.count;
}

SourceKind ExpectContainer(Source& source, SourceKind expected, ReadContext& context) {
    const SourceKind kind = source.Kind(context);
    if (kind == SourceKind::Invalid || kind == expected) return kind;
    if (kind == SourceKind::Null) return source.Null(context) ? SourceKind::Null : SourceKind::Invalid;
    context.Fail(expected == SourceKind::Array ? "expected an array" : "expected an object");
    return SourceKind::Invalid;
}

}  // namespace json::detail
