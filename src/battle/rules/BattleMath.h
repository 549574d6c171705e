#pragma once

#include <cmath>
#include <cstdint>

namespace battle {

// The server's float-to-int conversions: a value outside the 32-bit range (or NaN)
// becomes INT32_MIN, as the processor's truncating conversion gives it there, instead of
// undefined behaviour.
inline std::int32_t TruncateToInt(float value) {
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

inline std::int32_t CeilToInt(float value) { return TruncateToInt(std::ceil(value)); }

// 32-bit integer arithmetic that wraps as the server's does.
inline std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t WrappingSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace battle
