/*
 * Linear lookups by name over a request's headers, form fields and route parameters, handing out
 * the stored strings rather than copies, so a result must not outlive the request.
 */
#include "devbackend/ServerRequest.h"

namespace devbackend {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z: 'X' (88) becomes 88 - 65 + 97 = 120, 'x'. Other bytes must match
        // exactly.
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

const std::string* ServerRequest::Header(std::string_view name) const {
    for (const auto& [headerName, value] : headers) {
        if (EqualsIgnoreCase(headerName, name)) {
            return &value;
        }
    }
    return nullptr;
}

const std::string* ServerRequest::Field(std::string_view name) const {
    for (const auto& [fieldName, value] : form) {
        if (fieldName == name) {
            return &value;
        }
    }
    return nullptr;
}

const std::string& ServerRequest::Parameter(const std::string& name) const {
    // Static, so the reference returned for an unknown name stays valid; such a name reads as an
    // empty value.
    static const std::string k_none;
    const auto found = parameters.find(name);
    return found == parameters.end() ? k_none : found->second;
}

}  // namespace devbackend
