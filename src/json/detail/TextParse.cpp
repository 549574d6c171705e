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

}  // namespace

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
