#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace data {

struct ProfileData;

// The checksum that travels with every locally applied command, so the server can tell
// whether its copy of the rule left the same profile. Not a cryptographic hash: the byte
// sum of the profile's JSON text modulo 512, as decimal text ("0" to "511"). It does not
// depend on the order of members or of map entries.
class ProfileChecksum {
public:
    // Over the profile written in the JSON writer's default form.
    static std::string Generate(const ProfileData& profile);

    // The sum of the text's bytes after encoding it as ASCII: each character outside ASCII
    // (one UTF-8 sequence, whatever its length) counts as one "?" (63); a byte that does
    // not start or continue a valid sequence counts as one character too.
    static std::uint64_t AsciiByteSum(std::string_view utf8);
    // AsciiByteSum modulo 512, in decimal.
    static std::string OfText(std::string_view utf8);
};

} // namespace data
