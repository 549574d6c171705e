#pragma once

#include <string>
#include <utility>

namespace json {

// The outcome of a read or a parse: ok, or an error text that names the path of the
// offending member ("Squads[2].Level: expected a number"). Nothing in this library throws.
class [[nodiscard]] Result {
public:
    Result() = default;

    static Result Ok() { return {}; }
    static Result Error(std::string message) {
        Result result;
        result.m_failed = true;
        result.m_message = std::move(message);
        return result;
    }

    bool IsOk() const { return !m_failed; }
    explicit operator bool() const { return !m_failed; }
    // Empty when ok.
    const std::string& Message() const { return m_message; }

private:
    bool m_failed = false;
    std::string m_message;
};

}  // namespace json
