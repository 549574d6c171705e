#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace json {

// Outside texts (keys, member and class names, values) longer than this many characters
// are never repeated in an error message: a message stays short whatever the input, and
// a long text (a token, a secret, a whole document) does not end up in a log.
inline constexpr std::size_t k_echoLimit = 32;

// Characters of a text as UTF-8. A byte that continues no sequence counts as one, so a
// character is never more than 4 bytes, also in text that is not UTF-8.
std::size_t CharacterCount(std::string_view text);

// An outside text as an error message repeats it: in double quotes when it is short, else
// named by its length after `noun`, which is worded to fit where the text stands: "a key"
// gives "a key of 40 characters", and "member " followed by "with a name" reads "member
// with a name of 40 characters".
std::string Echo(std::string_view text, std::string_view noun);

// For a place that shows the text without quotes (a key in a member path): the text
// itself when it is short, else "(a key of 40 characters)".
std::string EchoBare(std::string_view text, std::string_view noun);

}  // namespace json
