#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace json {

// Appends the contents of a JSON string (without its quotation marks).
using EscapeFunction = void (*)(std::string& out, std::string_view text);

// The default escaping: only the quotation mark, the backslash and the control characters
// below U+0020 (\" \\ \b \f \n \r \t, the others as \u00xx with lower-case hex digits);
// everything else, non-ASCII UTF-8 included, is copied unchanged.
void AppendEscapedDefault(std::string& out, std::string_view text);

struct WriterOptions {
    EscapeFunction escape = AppendEscapedDefault;
};

// A compact streaming writer: tokens go straight into one text, no document is built.
// Commas are placed automatically; the caller keeps Begin/End and Key/value pairs balanced.
//
//     json::Writer writer;
//     writer.BeginObject();
//     writer.Key("id");     writer.Value(7);
//     writer.Key("tags");   writer.BeginArray(); writer.Value("a"); writer.EndArray();
//     writer.EndObject();   // writer.Text() == R"({"id":7,"tags":["a"]})"
//
// Records and the other declared types are written with json::Write / json::WriteTo
// (json/Json.h), which drive this writer.
class Writer {
public:
    explicit Writer(WriterOptions options = {}) : m_options(options) {
        if (m_options.escape == nullptr) m_options.escape = AppendEscapedDefault;
    }

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view name);

    void Null();
    void Value(bool value);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    void Value(T value) {
        if constexpr (std::is_signed_v<T>) {
            WriteSigned(static_cast<std::int64_t>(value));
        } else {
            WriteUnsigned(static_cast<std::uint64_t>(value));
        }
    }
    // Shortest round-trip text (json::FormatFloat); non-finite values as strings.
    void Value(float value);
    void Value(double value);
    void Value(std::string_view text);
    void Value(const char* text) { Value(std::string_view(text)); }
    // Inserts already formed JSON text as one value.
    void Raw(std::string_view json);

    const std::string& Text() const { return m_text; }
    std::string Take() { return std::move(m_text); }

private:
    void Separate();
    void WriteSigned(std::int64_t value);
    void WriteUnsigned(std::uint64_t value);
    void WriteString(std::string_view text);

    WriterOptions m_options;
    std::string m_text;
    // False right after an opening bracket or a key, where no comma may follow.
    bool m_needComma = false;
};

}  // namespace json
