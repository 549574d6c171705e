// karvo-devbackend: the loopback stand-in for the game's backend.
//
//   karvo-devbackend [--port N] [--fixtures DIR]
//
// Prints "listening on http://127.0.0.1:<port>" and serves until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "devbackend/DevBackend.h"

int main(int argc, char** argv) {
    devbackend::DevBackendOptions options;
    options.fixturesFolder = KARVO_DEFAULT_FIXTURES_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--port" && hasValue) {
            const long port = std::strtol(argv[++i], nullptr, 10);
            if (port < 0 || port > 65535) {
                std::fprintf(stderr, "--port: expected 0 to 65535\n");
                return 2;
            }
            options.port = static_cast<std::uint16_t>(port);
        } else if (argument == "--fixtures" && hasValue) {
            options.fixturesFolder = argv[++i];
        } else {
            std::fprintf(stderr, "usage: karvo-devbackend [--port N] [--fixtures DIR]\n");
            return 2;
        }
    }

    // Signals are taken synchronously below; the server thread must not get them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    devbackend::DevBackend backend(options);
    if (const std::string error = backend.Start(); !error.empty()) {
        std::fprintf(stderr, "karvo-devbackend: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s\n", backend.BaseUrl().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    backend.Stop();
    return 0;
}
