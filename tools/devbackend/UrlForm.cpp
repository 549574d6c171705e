/*
 * Splits a URL-encoded body at each "&" and each pair at its first "=", and only then decodes
 * names and values, so that an escaped "&" or "=" ends up as data instead of a separator.
 */
#include "devbackend/UrlForm.h"

namespace devbackend {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::string> UrlForm::DecodeComponent(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: for "%4", i + 2 is 2 and the size is 2, so it
            // fails; "%41" has size 3 and passes.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // "%C3" gives 12 * 16 + 3 = 195, one raw byte; the result is not checked to be UTF-8.
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

std::optional<Fields> UrlForm::Decode(std::string_view body) {
    Fields fields;
    if (body.empty()) {
        return fields;
    }
    // Empty pairs count as fields: "a=1&" gives ("a", "1") and then ("", "").
    while (true) {
        const std::size_t ampersand = body.find('&');
        const std::string_view pair = body.substr(0, ampersand);
        const std::size_t equals = pair.find('=');
        std::optional<std::string> name = DecodeComponent(pair.substr(0, equals));
        // Without "=", equals + 1 would wrap from npos to 0 and make the name its own value.
        std::optional<std::string> value =
            DecodeComponent(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value) {
            return std::nullopt;
        }
        fields.emplace_back(std::move(*name), std::move(*value));
        if (ampersand == std::string_view::npos) {
            return fields;
        }
        body.remove_prefix(ampersand + 1);
    }
}

}  // namespace devbackend
