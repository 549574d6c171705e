#pragma once

#include <optional>
#include <string_view>

#include "devbackend/ServerRequest.h"

namespace devbackend {

// URL-encoded form bodies ("a=1&b=x+y&c=%C3%A9"), decoded strictly: a bad
// percent escape fails the whole body. A field without "=" has the empty value.
class UrlForm {
public:
    static std::optional<Fields> Decode(std::string_view body);
    static std::optional<std::string> DecodeComponent(std::string_view text);
};

}  // namespace devbackend
