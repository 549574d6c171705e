#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string_view>

namespace logging {

// A sink for console text. Implementations decide where the text goes and
// whether they need a lock: the console hands every call straight through.
// Subclasses that override an overload should bring the null-safe C-string
// forms back into scope with `using TextWriter::Write; using TextWriter::WriteLine;`.
class TextWriter {
public:
    virtual ~TextWriter() = default;

    virtual void Write(std::string_view text) = 0;
    virtual void Write(char character) = 0;
    // Writes `count` characters of `characters` starting at `index` as one
    // text; throws std::out_of_range when that run does not lie inside `characters`.
    virtual void Write(std::span<const char> characters, std::size_t index, std::size_t count) {
        if (index > characters.size() || count > characters.size() - index) {
            throw std::out_of_range("character run outside the buffer");
        }
        Write(std::string_view(characters.data() + index, count));
    }
    virtual void WriteLine(std::string_view text) = 0;
    // Ends the line with a line-feed piece.
    virtual void WriteLine() { Write('\n'); }
    virtual void Flush() = 0;

    // A null text counts as an empty one.
    void Write(const char* text) { Write(text == nullptr ? std::string_view() : std::string_view(text)); }
    void WriteLine(const char* text) { WriteLine(text == nullptr ? std::string_view() : std::string_view(text)); }
};

}  // namespace logging
