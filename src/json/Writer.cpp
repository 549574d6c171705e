/*
 * Appends JSON tokens to one growing string, with a single flag carrying the comma state between
 * calls. Whatever starts a value or key first calls Separate, and finished values and closing
 * brackets set the flag for the next sibling. Nesting is not tracked, so balance rests with the
 * caller.
 */
#include "json/Writer.h"

#include "json/NumberFormat.h"

#include <charconv>

namespace json {

void AppendEscapedDefault(std::string& out, std::string_view text) {
    static constexpr char k_hex[] = "0123456789abcdef";
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and fall below
        // 0x20 where char is signed.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Flushes the unescaped run before this character. For a, newline, b: "a" is copied here,
        // the escape follows, and "b" goes out after the loop.
        out.append(text, runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += k_hex[c >> 4];
            out += k_hex[c & 0xF];
            break;
        }
    }
    out.append(text, runStart, text.size() - runStart);
}

void Writer::Separate() {
    if (m_needComma) m_text += ',';
}

void Writer::BeginObject() {
    Separate();
    m_text += '{';
    m_needComma = false;
}

void Writer::EndObject() {
    m_text += '}';
    m_needComma = true;
}

void Writer::BeginArray() {
    Separate();
    m_text += '[';
    m_needComma = false;
}

void Writer::EndArray() {
    m_text += ']';
    m_needComma = true;
}

void Writer::Key(std::string_view name) {
    Separate();
    // Not Value(name), which would call Separate again while the flag is still set and put a
    // second comma before the name.
    WriteString(name);
    m_text += ':';
    m_needComma = false;
}

void Writer::Null() {
    Separate();
    m_text += "null";
    m_needComma = true;
}

void Writer::Value(bool value) {
    Separate();
    m_text += value ? "true" : "false";
    m_needComma = true;
}

void Writer::WriteSigned(std::int64_t value) {
    Separate();
    // The longest 64-bit integers take 20 characters, sign included, so the conversion cannot run
    // out of room. to_chars adds no terminator, hence the append up to result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_text.append(buffer, result.ptr);
    m_needComma = true;
}

void Writer::WriteUnsigned(std::uint64_t value) {
    Separate();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_text.append(buffer, result.ptr);
    m_needComma = true;
}

void Writer::Value(float value) {
    Separate();
    AppendFloatToken(m_text, value);
    m_needComma = true;
}

void Writer::Value(double value) {
    Separate();
    AppendFloatToken(m_text, value);
    m_needComma = true;
}

void Writer::Value(std::string_view text) {
    Separate();
    WriteString(text);
    m_needComma = true;
}

void Writer::Raw(std::string_view json) {
    Separate();
    // Copied without checking or escaping, so the text must be exactly one complete value.
    m_text += json;
    m_needComma = true;
}

void Writer::WriteString(std::string_view text) {
    m_text += '"';
    m_options.escape(m_text, text);
    m_text += '"';
}

}  // namespace json
