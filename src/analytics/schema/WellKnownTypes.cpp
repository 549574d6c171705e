/*
 * Turns the raw bytes of an Any into padded base64 text, which the type's JSON member list asks
 * for through json::Derived when it needs the value.
 */
#include "analytics/schema/WellKnownTypes.h"

namespace analytics {

std::string Any::ValueInBase64(const Any& any) {
    static constexpr char k_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string_view bytes = any.Value;
    std::string text;
    // Rounds up to whole groups of four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The unsigned char casts stop a byte of 0x80 or more from sign-extending over its
        // neighbours' bits.
        const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                    static_cast<unsigned char>(bytes[i + 2]);
        text += k_alphabet[group >> 18 & 0x3F];
        text += k_alphabet[group >> 12 & 0x3F];
        text += k_alphabet[group >> 6 & 0x3F];
        text += k_alphabet[group & 0x3F];
    }
    // One byte left gives two characters and "==", two give three and "=".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text += k_alphabet[group >> 18 & 0x3F];
        text += k_alphabet[group >> 12 & 0x3F];
        text += rest == 2 ? k_alphabet[group >> 6 & 0x3F] : '=';
        text += '=';
    }
    return text;
}

}  // namespace analytics
