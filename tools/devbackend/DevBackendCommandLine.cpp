/*
 * Turns the arguments into one result, read from left to right and ended by the first help request
 * or error. Options start from the defaults, and a repeated option keeps its last value.
 */
#include "devbackend/DevBackendCommandLine.h"

#include <charconv>
#include <cstdint>

namespace devbackend {
namespace {

DevBackendCommandLine Failure(std::string error) {
    DevBackendCommandLine line;
    line.action = DevBackendCommandLine::Action::Error;
    line.error = std::move(error);
    return line;
}

}  // namespace

DevBackendCommandLine DevBackendCommandLine::Parse(const std::vector<std::string_view>& arguments,
                                                   DevBackendOptions defaults) {
    DevBackendCommandLine line;
    line.options = std::move(defaults);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            line.action = Action::Help;
            return line;
        }
        // The next argument is taken as the value whatever it looks like: "--fixtures --help"
        // names a folder called --help. As the last argument, "--port" fails this test and reaches
        // the missing-value branch.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--port" && hasValue) {
            // The whole value must be the number: "80x", "" and "-1" are refused.
            const std::string_view text = arguments[++i];
            unsigned port = 0;
            // 65536 fits in unsigned and parses without error, so the range is checked separately,
            // before the cast to 16 bits could turn it into 0.
            const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), port);
            if (text.empty() || status != std::errc() || end != text.data() + text.size() || port > 65535) {
                return Failure("--port: expected a number from 0 to 65535, got \"" +
                               std::string(text.substr(0, 32)) + "\"");
            }
            line.options.port = static_cast<std::uint16_t>(port);
        } else if (argument == "--fixtures" && hasValue) {
            line.options.fixturesFolder = arguments[++i];
        } else if (argument == "--port" || argument == "--fixtures") {
            return Failure(std::string(argument) + ": a value is missing");
        } else {
            return Failure("unknown argument \"" + std::string(argument.substr(0, 32)) + "\"");
        }
    }
    return line;
}

}  // namespace devbackend
