/*
 * Builds GET, form POST and JSON POST requests, and looks up their headers by name. The form
 * variant encodes its fields into the body, the JSON variant takes the text as given, and both set
 * the matching content type in its own field, not among the headers.
 */
#include "platform/HttpRequest.h"

#include <string_view>

namespace platform {
namespace {

constexpr std::string_view k_formContentType = "application/x-www-form-urlencoded";
constexpr std::string_view k_jsonContentType = "application/json";

// ASCII ranges are spelled out so that the result does not depend on the locale, as isalnum would.
bool KeptAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '*';
}

void AppendEncoded(std::string& out, std::string_view text) {
    static constexpr char k_hex[] = "0123456789ABCDEF";
    for (const char raw : text) {
        // char may be signed: without the cast a byte such as 0xC3 would be negative, and the
        // shift below would give an index outside k_hex.
        const auto c = static_cast<unsigned char>(raw);
        if (KeptAsIs(c)) {
            out += raw;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High four bits first, then the low four: '&' is 0x26 and becomes "%26". Text in
            // UTF-8 is encoded byte by byte, so "é" (C3 A9) becomes "%C3%A9".
            out += k_hex[c >> 4];
            out += k_hex[c & 0x0F];
        }
    }
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

HttpRequest HttpRequest::Get(std::string url, HttpHeaders headers) {
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    return request;
}

HttpRequest HttpRequest::PostForm(std::string url, const HttpFormFields& fields, HttpHeaders headers) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = EncodeForm(fields);
    request.contentType = k_formContentType;
    return request;
}

HttpRequest HttpRequest::PostJson(std::string url, std::string json, HttpHeaders headers) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(json);
    request.contentType = k_jsonContentType;
    return request;
}

// Joins the fields in their given order: a = "b c" followed by d without a value gives "a=b+c&d=".
std::string HttpRequest::EncodeForm(const HttpFormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Every field adds at least '=', so a non-empty body means that a field came before, even
        // one with an empty name.
        if (!body.empty()) {
            body += '&';
        }
        AppendEncoded(body, name);
        body += '=';
        if (value) {
            AppendEncoded(body, *value);
        }
    }
    return body;
}

// Returns the first match, ignoring ASCII case, or null. The pointer leads into headers, so it
// holds only while the request lives and its headers are not changed.
const std::string* HttpRequest::FindHeader(std::string_view name) const {
    for (const auto& [headerName, value] : headers) {
        if (EqualsIgnoreCase(headerName, name)) {
            return &value;
        }
    }
    return nullptr;
}

}  // namespace platform
