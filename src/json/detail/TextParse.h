#pragma once

#include <cstdint>
#include <string_view>

namespace json::detail {

// ASCII-only case folding, as member and key matching needs.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// True for text of the JSON number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view text);

enum class IntegerParse { Ok, NotInteger, OutOfRange };

// Whole text as a decimal integer (an optional '-' and digits only; no fraction, exponent,
// sign '+' or blank).
IntegerParse ParseInt64(std::string_view text, std::int64_t& out);
IntegerParse ParseUInt64(std::string_view text, std::uint64_t& out);

// A JSON number straight to the target precision (a float is never rounded through a
// double). With allowWords, also "NaN", "Infinity", "+Infinity", "-Infinity" in any case, as
// numbers written inside strings may be. Out-of-range magnitudes become infinity or zero.
bool ParseFloat(std::string_view text, float& out, bool allowWords);
bool ParseDouble(std::string_view text, double& out, bool allowWords);

// The same conversions for the text of a number token, checking the JSON number grammar in
// the same pass: NotNumber where IsJsonNumber fails, else what ParseInt64 / ParseUInt64 /
// ParseFloat answer for that text.
enum class TokenParse { Ok, NotInteger, OutOfRange, NotNumber };
TokenParse ParseInt64Token(std::string_view text, std::int64_t& out);
TokenParse ParseUInt64Token(std::string_view text, std::uint64_t& out);
TokenParse ParseFloatToken(std::string_view text, float& out);

}  // namespace json::detail
