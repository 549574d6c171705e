#pragma once

// The test driver started as a program, with a bounded wait for its end.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace pvpdriver_test {

struct Exit {
    // The exit status; -1 when the program had to be killed or did not start.
    int status = -1;
    bool timedOut = false;
};

// Runs `program` with `arguments`, its output to `logFile`; kills it after `limit`.
inline Exit RunBounded(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& logFile, std::chrono::seconds limit) {
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& part : all) argv.push_back(part.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        if (FILE* log = std::freopen(logFile.c_str(), "w", stderr)) {
            ::dup2(::fileno(log), STDOUT_FILENO);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, false};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {-1, true};
}

}  // namespace pvpdriver_test
