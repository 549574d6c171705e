/*
 * Prepares outside text for error messages, measuring it in characters rather than bytes so that
 * the limit treats all scripts alike.
 */
#include "json/Echo.h"

namespace json {
namespace {

std::string Length(std::size_t characters, std::string_view noun) {
    return std::string(noun) + " of " + std::to_string(characters) + " characters";
}

}  // namespace

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    int continuations = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (continuations > 0 && (byte & 0xC0) == 0x80) {
            --continuations;
            continue;
        }
        ++count;
        // The lead byte sets how many continuation bytes may join it. E2 80 A8 counts as 1, but E2
        // followed by "a" counts as 2, because any other byte starts a new character and resets
        // the number.
        continuations = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    }
    return count;
}

std::string Echo(std::string_view text, std::string_view noun) {
    const std::size_t characters = CharacterCount(text);
    if (characters > k_echoLimit) return Length(characters, noun);
    return '"' + std::string(text) + '"';
}

std::string EchoBare(std::string_view text, std::string_view noun) {
    const std::size_t characters = CharacterCount(text);
    if (characters > k_echoLimit) return '(' + Length(characters, noun) + ')';
    return std::string(text);
}

}  // namespace json
