/*
 * Rewrites text for a label by replacing characters above U+FFFF with sprite tags, or with "*" for
 * regional indicators. Convert steps through the text with NextCodePoint, which throws
 * std::invalid_argument on malformed UTF-8. SetEmojiText converts before it touches the label, so
 * a refused text leaves the label unchanged.
 */
#include "shell/EmojiText.h"

#include <cstdio>
#include <stdexcept>

#include "engine/ui/Label.h"

namespace shell {
namespace {

constexpr char32_t k_firstRegionalIndicator = 0x1F1E6;
constexpr char32_t k_lastRegionalIndicator = 0x1F1FF;

// The code point at `at`, advancing `at` past it. Refuses what a strict UTF-8
// reader refuses: stray continuation bytes, truncated or overlong sequences,
// surrogates and values beyond U+10FFFF.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        // The smallest value that needs this length. The bytes C0 80 decode to 0, below 0x80, and
        // are refused as overlong.
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        throw std::invalid_argument("invalid UTF-8 lead byte at " + std::to_string(at));
    }
    if (at + length > text.size()) {
        throw std::invalid_argument("truncated UTF-8 sequence at " + std::to_string(at));
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            throw std::invalid_argument("invalid UTF-8 sequence at " + std::to_string(at));
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        throw std::invalid_argument("invalid code point at " + std::to_string(at));
    }
    // Advanced only on success, so the errors above name the start of the sequence.
    at += length;
    return value;
}

}  // namespace

std::string EmojiText::Convert(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t codePoint = NextCodePoint(text, at);
        if (codePoint >= k_firstRegionalIndicator && codePoint <= k_lastRegionalIndicator) {
            // One star per indicator, so a flag made of two becomes "**".
            result += '*';
        } else if (codePoint > 0xFFFF) {
            char hex[16];
            // Lower-case hexadecimal without padding: U+1F600 gives the sprite name "1f600". The
            // largest value, 10ffff, fits the buffer easily.
            std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(codePoint));
            result += "<sprite name=\"";
            result += hex;
            result += "\">";
        } else {
            result.append(text.substr(start, at - start));
        }
    }
    return result;
}

void EmojiText::SetEmojiText(engine::Label& destination, std::string_view text) {
    destination.SetText(Convert(text));
}

}  // namespace shell
