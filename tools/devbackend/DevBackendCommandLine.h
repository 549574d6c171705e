#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "devbackend/DevBackend.h"

namespace devbackend {

// The arguments of `karvo-devbackend`: what to do, and the options to serve with.
struct DevBackendCommandLine {
    enum class Action { Serve, Help, Error };

    static constexpr std::string_view k_usage =
        "usage: karvo-devbackend [--port N] [--fixtures DIR]\n"
        "  --port N        listen on 127.0.0.1:N (0 to 65535; 0, the default, picks a free port)\n"
        "  --fixtures DIR  the folder holding tables/ and devbackend/\n"
        "  --help          print this and exit\n";

    Action action = Action::Serve;
    DevBackendOptions options;
    // For Action::Error: what was wrong, one line without the usage.
    std::string error;

    // `arguments` without the program name; `defaults` fills what they leave out.
    static DevBackendCommandLine Parse(const std::vector<std::string_view>& arguments, DevBackendOptions defaults);
};

}  // namespace devbackend
