/*
 * Turns UTF-8 text into code points and back. Decode takes the sequence length from the lead byte
 * and falls back to one byte when the sequence is broken; Encode builds its text by calling Append
 * for each character.
 */
#include "engine/ui/Utf8.h"

namespace engine {

std::vector<char32_t> Utf8::Decode(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t value = byte;
        if (byte >= 0xF0 && byte < 0xF8) {
            length = 4;
            value = byte & 0x07u;
        } else if (byte >= 0xE0 && byte < 0xF0) {
            length = 3;
            value = byte & 0x0Fu;
        } else if (byte >= 0xC0 && byte < 0xE0) {
            length = 2;
            value = byte & 0x1Fu;
        }
        // Checked before the loop, which reads up to text[i + length - 1]. For E2 82 AC the value
        // goes from 0x2 to 0x82 to 0x20AC, six bits for each following byte.
        bool valid = length == 1 || i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0u) == 0x80u;
            value = (value << 6) | (next & 0x3Fu);
        }
        // Only the lead byte is used up, so the bytes after it are decoded afresh on the next
        // rounds.
        if (!valid) {
            length = 1;
            value = byte;
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

// The lead byte carries the top bits and each following byte six more: 0xE9 becomes C3 A9.
void Utf8::Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf8::Encode(const std::vector<char32_t>& characters) {
    std::string out;
    for (char32_t c : characters) {
        Append(out, c);
    }
    return out;
}

}  // namespace engine
