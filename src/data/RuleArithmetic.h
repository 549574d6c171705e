#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// The integer arithmetic of the profile rules. The server computes currencies, counters
// and costs in 32-bit two's complement and lets them wrap; these helpers give the same
// results without the undefined behaviour of signed overflow in C++.
namespace data {

constexpr int Add32(std::int64_t a, std::int64_t b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr int Sub32(std::int64_t a, std::int64_t b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr int Mul32(std::int64_t a, std::int64_t b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// a / b in 32 bits; INT_MIN / -1 wraps to INT_MIN. b must not be 0.
constexpr int Div32(int a, int b) { return static_cast<int>(static_cast<std::int64_t>(a) / b); }

// A float truncated toward zero, saturating at the 32-bit range; NaN gives 0.
inline int TruncateSaturated(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (value < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

inline int Saturate32(std::int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// A whole 32-bit number, as the server parses one from text: blanks around it and one
// leading sign allowed, nothing else.
inline std::optional<int> ParseInt32(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace data
