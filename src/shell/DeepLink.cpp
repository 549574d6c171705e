/*
 * Reads the id, action and meta values out of a deep link's query. Parse first resolves backslash
 * escapes in the whole link, then cuts out the query, splits it at "&" and "=", and only then
 * decodes each key and value. That order matters: a "%26" inside a value becomes "&" without
 * splitting it, while an escaped "\x26" does act as a separator. A bad escape or address ends the
 * parse with a reason in the optional error text, whereas malformed percent codes are kept as
 * plain text.
 */
#include "shell/DeepLink.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace shell {
namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
constexpr std::string_view k_replacement = "\xEF\xBF\xBD";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of `count` hexadecimal digits at `at`; -1 when there are fewer.
long ReadHex(std::string_view text, std::size_t at, std::size_t count) {
    // Callers ask for at most four digits, so a result never exceeds 0xFFFF and -1 stays free to
    // mean failure.
    if (at + count > text.size()) return -1;
    long value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int digit = HexValue(text[at + i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Picks the shortest UTF-8 form: 0xE9 lies below 0x800 and becomes the two bytes C3 A9. Surrogates
// are not refused here, so callers must filter them out first.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(long code) { return code >= 0xD800 && code <= 0xDBFF; }
bool IsLowSurrogate(long code) { return code >= 0xDC00 && code <= 0xDFFF; }

// Returns false so that a bool function can report and fail in one statement; a null `error` drops
// the reason.
bool Refuse(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
}

// Bytes that do not form UTF-8 become U+FFFD, one each.
std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Leads C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF.
        // These and stray continuation bytes keep length 0 and are replaced.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            minimum = 0x10000;
        }
        // The length is tested before the loop below, so a sequence cut off by the end of the text
        // is never read past it.
        bool valid = length != 0 && i + length <= bytes.size();
        std::uint32_t code = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // The minimum rejects overlong forms: E0 80 80 decodes to 0, below the 0x800 that three
        // bytes must reach.
        valid = valid && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += k_replacement;
            // Moving on by one byte lets the next byte be judged afresh: E2 82 41 gives two U+FFFD
            // and then "A".
            ++i;
        }
    }
    return out;
}

bool IsSchemeStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSchemeChar(char c) {
    return IsSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The query of an absolute address, without its "?"; empty when it has none.
bool QueryOf(std::string_view address, std::string_view& query, std::string* error) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsSchemeStart(address[0])) {
        return Refuse(error, "not an absolute address: no scheme");
    }
    for (std::size_t i = 1; i < colon; ++i) {
        if (!IsSchemeChar(address[i])) return Refuse(error, "not an absolute address: a bad scheme");
    }
    if (colon + 1 == address.size()) return Refuse(error, "not an absolute address: nothing after the scheme");
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return Refuse(error, "not an absolute address: a control character");
    }
    // With "game:open?id=5#top" the query is "id=5". A "?" after the "#" belongs to the fragment
    // and starts no query. Without a "#", npos is larger than any position, so the comparison
    // still holds.
    const std::size_t fragment = address.find('#');
    const std::size_t mark = address.find('?');
    query = {};
    if (mark != std::string_view::npos && mark < fragment) {
        const std::size_t end = fragment == std::string_view::npos ? address.size() : fragment;
        query = address.substr(mark + 1, end - mark - 1);
    }
    return true;
}

}  // namespace

namespace deeplink {

std::optional<std::string> Unescape(std::string_view text, std::string* error) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 == text.size()) {
            Refuse(error, "a backslash ends the text");
            return std::nullopt;
        }
        const char sign = text[++i];
        switch (sign) {
        case 'u': {
            const long unit = ReadHex(text, i + 1, 4);
            if (unit < 0) {
                Refuse(error, "\\u needs four hexadecimal digits");
                return std::nullopt;
            }
            // Leaves `i` on the last digit, as the loop's own increment then steps past it.
            i += 4;
            if (IsLowSurrogate(unit)) {
                Refuse(error, "\\u escapes a lone low surrogate");
                return std::nullopt;
            }
            if (!IsHighSurrogate(unit)) {
                AppendUtf8(out, static_cast<std::uint32_t>(unit));
                break;
            }
            const long low = i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'u'
                                 ? ReadHex(text, i + 3, 4)
                                 : -1;
            if (!IsLowSurrogate(low)) {
                Refuse(error, "\\u escapes a high surrogate without its low half");
                return std::nullopt;
            }
            i += 6;
            AppendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                (static_cast<std::uint32_t>(low) - 0xDC00));
            break;
        }
        case 'x': {
            const long byte = ReadHex(text, i + 1, 2);
            if (byte < 0) {
                Refuse(error, "\\x needs two hexadecimal digits");
                return std::nullopt;
            }
            i += 2;
            // The value is taken as a code point, not as a raw byte, so \xE9 adds the two bytes C3
            // A9.
            AppendUtf8(out, static_cast<std::uint32_t>(byte));
            break;
        }
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case 'a': out += '\a'; break;
        case 'e': out += '\x1B'; break;
        default:
            // Unknown letters and digits are refused, while other signs stand for themselves, so
            // "\/" gives "/".
            if ((sign >= 'a' && sign <= 'z') || (sign >= 'A' && sign <= 'Z') || (sign >= '0' && sign <= '9')) {
                Refuse(error, std::string("an unknown escape \\") + sign);
                return std::nullopt;
            }
            out += sign;
        }
    }
    return out;
}

// Collects raw bytes first and checks them as UTF-8 only at the end, because one character may be
// spread over several codes: "%C3%A9" is valid only as a pair.
std::string DecodeFormComponent(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            bytes += ' ';
            continue;
        }
        if (c == '%') {
            // Once "%u" is seen, the two-digit form is not tried; with bad digits the "%" is
            // copied and the rest follows as ordinary text.
            if (i + 1 < text.size() && (text[i + 1] == 'u' || text[i + 1] == 'U')) {
                if (const long unit = ReadHex(text, i + 2, 4); unit >= 0) {
                    // A lone surrogate cannot be UTF-8.
                    AppendUtf8(bytes, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? 0xFFFD
                                                                                     : static_cast<std::uint32_t>(unit));
                    // Skips "u" and four digits; the loop's increment accounts for the "%".
                    i += 5;
                    continue;
                }
            } else if (const long byte = ReadHex(text, i + 1, 2); byte >= 0) {
                bytes += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        bytes += c;
    }
    return ValidUtf8(bytes);
}

}  // namespace deeplink

std::optional<OnDeepLink> OnDeepLink::Parse(std::string_view link, std::string* error) {
    // `query` and its pieces are views into this string, so it must stay alive and unchanged until
    // the loop ends.
    const std::optional<std::string> address = deeplink::Unescape(link, error);
    if (!address) return std::nullopt;
    std::string_view query;
    if (!QueryOf(*address, query, error)) return std::nullopt;

    OnDeepLink parsed;
    // Repeated keys are joined with a comma: "id=1&id=2" gives "1,2". An empty value still sets
    // its field, unlike an absent key. Keys match by exact case, and others are dropped.
    const auto keep = [&parsed](const std::string& key, std::string value) {
        std::optional<std::string>* slot = key == "id"       ? &parsed.id
                                           : key == "action" ? &parsed.action
                                           : key == "meta"   ? &parsed.meta
                                                             : nullptr;
        if (slot == nullptr) return;
        if (*slot) {
            **slot += ',';
            **slot += value;
        } else {
            *slot = std::move(value);
        }
    };
    std::size_t start = 0;
    // An empty query makes one pass with an empty piece. After the last piece `start` becomes size
    // + 1, which ends the loop.
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        // A piece without "=" names no key.
        if (const std::size_t equals = pair.find('='); equals != std::string_view::npos) {
            // The first "=" divides the piece, so "meta=a=b" keeps "a=b" as its value.
            keep(deeplink::DecodeFormComponent(pair.substr(0, equals)),
                 deeplink::DecodeFormComponent(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return parsed;
}

}  // namespace shell
