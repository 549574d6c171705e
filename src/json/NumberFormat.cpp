/*
 * Turns float and double values into text and appends it to a string. A value is first tested for
 * NaN and infinity, which become fixed words, quoted only in the token form. Any other value is
 * split into sign, digits and decimal exponent, and the exponent then decides where the point
 * goes.
 */
#include "json/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace json {
namespace {

// Decimal exponents outside [k_minFixedExponent, k_maxFixedExponent] switch to exponent form.
constexpr int k_minFixedExponent = -4;
constexpr int k_maxFixedExponent = 14;

// Returns false with out untouched for a finite value, which tells the caller to go on to
// AppendFinite.
template <class F>
bool AppendNonFinite(std::string& out, F value, bool quoted) {
    const char* word = nullptr;
    if (std::isnan(value)) {
        word = "NaN";
    } else if (std::isinf(value)) {
        word = value < 0 ? "-Infinity" : "Infinity";
    } else {
        return false;
    }
    if (quoted) out += '"';
    out += word;
    if (quoted) out += '"';
    return true;
}

template <class F>
void AppendFinite(std::string& out, F value) {
    // Shortest round-trip digits in exponent form: [-]d[.ddd]e(+|-)dd[d]
    char buffer[64];
    // F must stay the caller's own type: a float widened to double would need more digits to
    // round-trip.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (error != std::errc{}) return;  // cannot happen with 64 bytes
    // Taking the sign from the text, not from a comparison with zero, keeps it on negative zero,
    // giving "-0.0".
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, ePos)) {
        if (c != '.') digits += c;
    }
    const std::string_view exponentText = text.substr(ePos + 1);
    int exponent = 0;
    // from_chars rejects a leading '+', so the sign is skipped here and applied afterwards.
    std::from_chars(exponentText.data() + 1, exponentText.data() + exponentText.size(), exponent);
    if (exponentText.front() == '-') exponent = -exponent;

    if (exponent < k_minFixedExponent || exponent > k_maxFixedExponent) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        // Pads to two exponent digits, so 1.5e-7 gives "1.5E-07".
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return;
    }
    // For 0.05 the digits are "5" and the exponent is -2, so one zero follows "0.".
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return;
    }
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    // For 100 the digits are "1" and integerDigits is 3, so two zeros are added before ".0".
    if (digits.size() <= integerDigits) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
        out += ".0";
        return;
    }
    out.append(digits, 0, integerDigits);
    out += '.';
    out.append(digits, integerDigits);
}

template <class F>
std::string Format(F value) {
    std::string out;
    if (!AppendNonFinite(out, value, false)) AppendFinite(out, value);
    return out;
}

template <class F>
void AppendToken(std::string& out, F value) {
    if (!AppendNonFinite(out, value, true)) AppendFinite(out, value);
}

}  // namespace

std::string FormatFloat(float value) { return Format(value); }
std::string FormatFloat(double value) { return Format(value); }
void AppendFloatToken(std::string& out, float value) { AppendToken(out, value); }
void AppendFloatToken(std::string& out, double value) { AppendToken(out, value); }

}  // namespace json
