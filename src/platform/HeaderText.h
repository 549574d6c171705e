#pragma once

#include <algorithm>
#include <string_view>

namespace platform {

// Header text that cannot end its line early or start another one: no CR, LF or NUL.
inline bool SafeHeaderText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// A header name that is one token: safe text without ':', ' ' or '\t'.
inline bool SafeHeaderName(std::string_view name) {
    return !name.empty() && SafeHeaderText(name) &&
           std::none_of(name.begin(), name.end(), [](char c) { return c == ':' || c == ' ' || c == '\t'; });
}

}  // namespace platform
