#pragma once

#include <string>
#include <vector>

namespace engine {

// Minimal UTF-8 helpers for text entry: a broken byte sequence reads as one
// character per byte, so nothing is ever lost or read past the end.
class Utf8 {
public:
    static std::vector<char32_t> Decode(const std::string& text);
    static std::string Encode(const std::vector<char32_t>& characters);
    static void Append(std::string& out, char32_t character);
};

}  // namespace engine
