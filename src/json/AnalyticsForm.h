#pragma once

#include "json/Writer.h"

#include <string>
#include <string_view>

namespace json {

// The escaping of the analytics events: the default set (\" \\ \b \f \n \r \t, every other
// character below U+0020 as \u00xx) plus U+0085, U+2028 and U+2029 as \u0085, \u2028 and
// \u2029, which some script parsers take for line breaks. Hex digits are lower case; all
// other text, other non-ASCII characters and invalid UTF-8 included, is copied unchanged.
void AppendEscapedAnalytics(std::string& out, std::string_view text);

// The analytics form is the default form with this escape set; everything else (member
// order, nulls, numbers, floats) is the writer's own.
inline constexpr WriterOptions k_analyticsOptions{AppendEscapedAnalytics};

}  // namespace json
