// karvo-devbackend: the loopback stand-in for the game's backend.
//
//   karvo-devbackend [--port N] [--fixtures DIR] [--help]
//
// Prints "listening on http://127.0.0.1:<port>" and serves until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "devbackend/DevBackend.h"
#include "devbackend/DevBackendCommandLine.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const devbackend::DevBackendCommandLine line =
        devbackend::DevBackendCommandLine::Parse(arguments, {KARVO_DEFAULT_FIXTURES_DIR});
    if (line.action == devbackend::DevBackendCommandLine::Action::Help) {
        std::fputs(devbackend::DevBackendCommandLine::k_usage.data(), stdout);
        return 0;
    }
    if (line.action == devbackend::DevBackendCommandLine::Action::Error) {
        std::fprintf(stderr, "karvo-devbackend: %s\n%s", line.error.c_str(),
                     devbackend::DevBackendCommandLine::k_usage.data());
        return 2;
    }
    const devbackend::DevBackendOptions& options = line.options;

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
