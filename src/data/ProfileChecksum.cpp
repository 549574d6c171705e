#include "data/ProfileChecksum.h"

#include "data/ProfileData.h"
#include "json/Json.h"

namespace data {
namespace {

constexpr std::uint64_t k_checksumModulus = 512;
constexpr std::uint64_t k_replacementByte = '?';

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length a UTF-8 lead byte announces; 0 for a byte that cannot start a sequence.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

} // namespace

std::uint64_t ProfileChecksum::AsciiByteSum(std::string_view utf8) {
    std::uint64_t sum = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            sum += byte;
            ++i;
            continue;
        }
        // One "?" per character: the server encodes characters, not the bytes of their
        // UTF-8 form.
        sum += k_replacementByte;
        const std::size_t length = SequenceLength(byte);
        std::size_t consumed = 1;
        if (length != 0 && i + length <= utf8.size()) {
            bool whole = true;
            for (std::size_t k = 1; k < length; ++k) {
                whole = whole && IsContinuation(static_cast<unsigned char>(utf8[i + k]));
            }
            if (whole) consumed = length;
        }
        i += consumed;
    }
    return sum;
}

std::string ProfileChecksum::OfText(std::string_view utf8) {
    return std::to_string(AsciiByteSum(utf8) % k_checksumModulus);
}

std::string ProfileChecksum::Generate(const ProfileData& profile) { return OfText(json::Write(profile)); }

} // namespace data
