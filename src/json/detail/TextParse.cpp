#include "json/detail/TextParse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace json::detail {
namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// For a valid JSON number that is not zero: the decimal exponent of its first significant
// digit plus one (1.5 -> 1, 0.02 -> -1, 3e7 -> 8), saturated far beyond any float range.
std::int64_t DecimalMagnitude(std::string_view text) {
    const std::size_t ePos = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, ePos);
    std::int64_t exponent = 0;
    if (ePos != std::string_view::npos) {
        std::size_t pos = ePos + 1;
        const bool negative = text[pos] == '-';
        if (text[pos] == '+' || text[pos] == '-') ++pos;
        for (; pos < text.size(); ++pos) {
            exponent = std::min<std::int64_t>(exponent * 10 + (text[pos] - '0'), 1'000'000'000);
        }
        if (negative) exponent = -exponent;
    }
    std::int64_t position = 0;  // digits before the decimal point, counted from the first significant one
    bool significant = false;
    bool afterPoint = false;
    for (char c : mantissa) {
        if (c == '-') continue;
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (!significant && c == '0') {
            if (afterPoint) --position;
            continue;
        }
        if (!significant) {
            significant = true;
            if (afterPoint) return exponent + position;
        }
        if (afterPoint) break;
        ++position;
    }
    return exponent + position;
}

template <class F>
bool ParseFloating(std::string_view text, F& out, bool allowWords) {
    if (allowWords) {
        if (EqualsIgnoreCase(text, "NaN")) {
            out = std::numeric_limits<F>::quiet_NaN();
            return true;
        }
        if (EqualsIgnoreCase(text, "Infinity") || EqualsIgnoreCase(text, "+Infinity")) {
            out = std::numeric_limits<F>::infinity();
            return true;
        }
        if (EqualsIgnoreCase(text, "-Infinity")) {
            out = -std::numeric_limits<F>::infinity();
            return true;
        }
    }
    if (!IsJsonNumber(text)) return false;
    F value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for the type: the nearest representable value is infinity
        // or zero, whichever side of 1 the magnitude is on.
        value = DecimalMagnitude(text) > 0 ? std::numeric_limits<F>::infinity() : F(0);
        out = text.front() == '-' ? -value : value;
        return true;
    }
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// One pass over a number token: the grammar, and its digits as one integer.
struct NumberScan {
    bool valid = false;
    bool integral = true;  // neither fraction nor exponent
    bool negative = false;
    bool overflow = false;       // the digits do not fit in `mantissa`
    int digits = 0;              // taken into `mantissa`, leading zeros included
    std::uint64_t mantissa = 0;  // the digits of the integer and fraction parts
    std::int64_t fractionDigits = 0;
    std::int64_t exponent = 0;  // saturated far beyond any float range
};

// Any 19 digits fit in 64 bits; past them every digit is checked for overflow.
constexpr int k_uncheckedDigits = 19;

void AddDigit(NumberScan& scan, char c) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (scan.digits < k_uncheckedDigits) {
        scan.mantissa = scan.mantissa * 10 + digit;
        ++scan.digits;
    } else if (!scan.overflow) {
        scan.overflow = __builtin_mul_overflow(scan.mantissa, std::uint64_t{10}, &scan.mantissa) ||
                        __builtin_add_overflow(scan.mantissa, digit, &scan.mantissa);
    }
}

NumberScan ScanNumber(std::string_view text) {
    NumberScan scan;
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p < end && *p == '-') {
        scan.negative = true;
        ++p;
    }
    if (p >= end) return scan;
    if (*p == '0') {
        ++p;
    } else if (IsDigit(*p)) {
        while (p < end && IsDigit(*p)) AddDigit(scan, *p++);
    } else {
        return scan;
    }
    if (p == end) {
        scan.valid = true;
        return scan;
    }
    if (*p == '.') {
        scan.integral = false;
        ++p;
        if (p >= end || !IsDigit(*p)) return scan;
        while (p < end && IsDigit(*p)) {
            ++scan.fractionDigits;
            AddDigit(scan, *p++);
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        scan.integral = false;
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        if (p >= end || !IsDigit(*p)) return scan;
        while (p < end && IsDigit(*p)) {
            scan.exponent = std::min<std::int64_t>(scan.exponent * 10 + (*p++ - '0'), 1'000'000'000);
        }
        if (negativeExponent) scan.exponent = -scan.exponent;
    }
    scan.valid = p == end;
    return scan;
}

// Most integers of a document are a few plain digits: those need none of the checks.
constexpr std::size_t k_shortIntegerDigits = 18;  // below 10^18: fits every 64-bit type

bool ShortNonNegative(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.size() > k_shortIntegerDigits || (text[0] == '0' && text.size() > 1)) return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!IsDigit(c)) return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    out = value;
    return true;
}

}  // namespace

TokenParse ParseInt64Token(std::string_view text, std::int64_t& out) {
    std::uint64_t shortValue = 0;
    if (ShortNonNegative(text, shortValue)) {
        out = static_cast<std::int64_t>(shortValue);
        return TokenParse::Ok;
    }
    const NumberScan scan = ScanNumber(text);
    if (!scan.valid) return TokenParse::NotNumber;
    if (!scan.integral) return TokenParse::NotInteger;
    constexpr auto k_maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t magnitude = scan.mantissa;
    if (scan.overflow || magnitude > k_maxPositive + (scan.negative ? 1 : 0)) return TokenParse::OutOfRange;
    out = scan.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return TokenParse::Ok;
}

TokenParse ParseUInt64Token(std::string_view text, std::uint64_t& out) {
    if (ShortNonNegative(text, out)) return TokenParse::Ok;
    const NumberScan scan = ScanNumber(text);
    if (!scan.valid) return TokenParse::NotNumber;
    if (!scan.integral) return TokenParse::NotInteger;
    if (scan.overflow || (scan.negative && scan.mantissa != 0)) return TokenParse::OutOfRange;  // "-0" is zero
    out = scan.mantissa;
    return TokenParse::Ok;
}

TokenParse ParseFloatToken(std::string_view text, float& out) {
    const NumberScan scan = ScanNumber(text);
    if (!scan.valid) return TokenParse::NotNumber;
    // Both the digits and the power of ten exact in a float: one correctly rounded
    // multiplication or division gives the correctly rounded value, as from_chars does.
    constexpr std::uint64_t k_exactMantissa = std::uint64_t{1} << 24;
    constexpr float k_powersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr std::int64_t k_maxExactPower = 10;
    const std::int64_t power = scan.exponent - scan.fractionDigits;
    if (!scan.overflow && scan.mantissa <= k_exactMantissa && power >= -k_maxExactPower && power <= k_maxExactPower) {
        const auto mantissa = static_cast<float>(scan.mantissa);
        const float value = power < 0 ? mantissa / k_powersOfTen[-power] : mantissa * k_powersOfTen[power];
        out = scan.negative ? -value : value;
        return TokenParse::Ok;
    }
    return ParseFloat(text, out, false) ? TokenParse::Ok : TokenParse::NotNumber;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

bool IsJsonNumber(std::string_view text) {
    std::size_t pos = 0;
    const std::size_t size = text.size();
    if (pos < size && text[pos] == '-') ++pos;
    if (pos >= size) return false;
    if (text[pos] == '0') {
        ++pos;
    } else if (IsDigit(text[pos])) {
        while (pos < size && IsDigit(text[pos])) ++pos;
    } else {
        return false;
    }
    if (pos < size && text[pos] == '.') {
        ++pos;
        if (pos >= size || !IsDigit(text[pos])) return false;
        while (pos < size && IsDigit(text[pos])) ++pos;
    }
    if (pos < size && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < size && (text[pos] == '+' || text[pos] == '-')) ++pos;
        if (pos >= size || !IsDigit(text[pos])) return false;
        while (pos < size && IsDigit(text[pos])) ++pos;
    }
    return pos == size;
}

// from_chars takes exactly an optional '-' (signed only) and digits. Leading zeros pass, as
// in the server's integer parsing of numeric strings; number tokens were checked against the
// JSON grammar before they get here.
IntegerParse ParseInt64(std::string_view text, std::int64_t& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (end != text.data() + text.size() || error == std::errc::invalid_argument) return IntegerParse::NotInteger;
    if (error == std::errc::result_out_of_range) return IntegerParse::OutOfRange;
    return error == std::errc{} ? IntegerParse::Ok : IntegerParse::NotInteger;
}

IntegerParse ParseUInt64(std::string_view text, std::uint64_t& out) {
    if (!text.empty() && text.front() == '-') {
        // "-0" is zero; any other negative integer is out of range.
        std::int64_t negative = 0;
        const IntegerParse parse = ParseInt64(text, negative);
        if (parse == IntegerParse::NotInteger) return parse;
        if (parse == IntegerParse::Ok && negative == 0) {
            out = 0;
            return IntegerParse::Ok;
        }
        return IntegerParse::OutOfRange;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (end != text.data() + text.size() || error == std::errc::invalid_argument) return IntegerParse::NotInteger;
    if (error == std::errc::result_out_of_range) return IntegerParse::OutOfRange;
    return error == std::errc{} ? IntegerParse::Ok : IntegerParse::NotInteger;
}

bool ParseFloat(std::string_view text, float& out, bool allowWords) { return ParseFloating(text, out, allowWords); }
bool ParseDouble(std::string_view text, double& out, bool allowWords) { return ParseFloating(text, out, allowWords); }

}  // namespace json::detail
