#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/Json.h"

namespace shell {

// A deep link: an address that opens the game, whose query names what to do.
// Each member is absent when the query lacks its key.
struct OnDeepLink {
    // Sent as the claim's "deeplink".
    std::optional<std::string> id;
    // Only "prize" is acted on.
    std::optional<std::string> action;
    // Free text, echoed in the claim and in its tracked actions.
    std::optional<std::string> meta;

    // The link as the attribution SDK hands it: escaped slashes and "\u" escapes
    // are undone first, then the text must be an absolute address ("scheme:..."),
    // whose query is read as a form ("&" between pairs, "+" a blank, percent
    // escapes, repeated keys joined with ","). Outside input: anything else is
    // refused with the reason in `error`, never thrown.
    static std::optional<OnDeepLink> Parse(std::string_view link, std::string* error = nullptr);

    bool operator==(const OnDeepLink&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("id", &OnDeepLink::id),
            json::Member("action", &OnDeepLink::action),
            json::Member("meta", &OnDeepLink::meta),
        };
    }
};

namespace deeplink {

// Undoes the escapes of the SDK's link text: "\u" and four hexadecimal digits
// (surrogate pairs joined), "\x" and two, the letters n t r f v a e, and a
// backslash before any other sign stands for that sign ("\/" is "/"). A lone
// surrogate, too few digits, another letter or digit after the backslash, or a
// backslash at the end refuse the text. The result is UTF-8.
std::optional<std::string> Unescape(std::string_view text, std::string* error = nullptr);

// One value of a form query: "+" is a blank, "%XX" a byte, "%uXXXX" a character;
// a "%" that starts neither stays as it is; bytes that are not UTF-8 become U+FFFD.
std::string DecodeFormComponent(std::string_view text);

}  // namespace deeplink

}  // namespace shell
