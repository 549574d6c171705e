#include "json/AnalyticsForm.h"

namespace json {

namespace {

// Length of the UTF-8 form of U+0085, U+2028 or U+2029 starting at `at`, else 0.
std::size_t SeparatorLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(at) == 0xC2 && at + 1 < text.size() && byte(at + 1) == 0x85) return 2;
    if (byte(at) == 0xE2 && at + 2 < text.size() && byte(at + 1) == 0x80 &&
        (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9)) {
        return 3;
    }
    return 0;
}

}  // namespace

void AppendEscapedAnalytics(std::string& out, std::string_view text) {
    // First byte not yet written. For "a", U+2028, "b" the separator is found at 1 and takes 3
    // bytes, so runStart moves from 0 to 4 and the call after the loop writes just "b".
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SeparatorLength(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        AppendEscapedDefault(out, text.substr(runStart, i - runStart));
        if (length == 2) {
            out += "\\u0085";
        } else {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
        }
        i += length;
        runStart = i;
    }
    AppendEscapedDefault(out, text.substr(runStart));
}

}  // namespace json
