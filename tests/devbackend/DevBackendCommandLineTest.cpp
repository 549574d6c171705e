/*
 * Checks how the development backend reads its command line, at two levels. The first test hands
 * argument lists straight to Parse and compares the resulting action, error text and options. The
 * second runs the built program through a shell: RunWith makes the command from Executable and
 * gathers standard output and exit status into an Outcome. That test skips itself when the program
 * does not exist.
 */
#include "devbackend/DevBackendCommandLine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace devbackend {
namespace {

using Action = DevBackendCommandLine::Action;

TEST(DevBackendCommandLine, TakesAPortOnlyWhenItIsANumberInRange) {
    struct Row {
        const char* name;
        std::vector<std::string_view> arguments;
        Action action;
        std::uint16_t port;
    };
    // Port 0 in a successful row means no port was given; in an Error row it is only a filler,
    // since the port is not compared there.
    const Row rows[] = {
        {"nothing", {}, Action::Serve, 0},
        {"a port and fixtures", {"--port", "4900", "--fixtures", "/f"}, Action::Serve, 4900},
        {"the highest port", {"--port", "65535"}, Action::Serve, 65535},
        {"help", {"--help"}, Action::Help, 0},
        {"short help after a port", {"--port", "80", "-h"}, Action::Help, 80},
        {"a word", {"--port", "abc"}, Action::Error, 0},
        {"digits and more", {"--port", "80x"}, Action::Error, 0},
        {"empty", {"--port", ""}, Action::Error, 0},
        {"negative", {"--port", "-1"}, Action::Error, 0},
        {"too large", {"--port", "65536"}, Action::Error, 0},
        {"no value", {"--port"}, Action::Error, 0},
        {"unknown", {"--verbose"}, Action::Error, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DevBackendCommandLine line = DevBackendCommandLine::Parse(row.arguments, {"/default"});
        EXPECT_EQ(line.action, row.action) << line.error;
        EXPECT_EQ(line.error.empty(), row.action != Action::Error);
        if (row.action != Action::Error) {
            EXPECT_EQ(line.options.port, row.port);
        }
    }
    EXPECT_EQ(DevBackendCommandLine::Parse({"--fixtures", "/f"}, {"/default"}).options.fixturesFolder, "/f");
    EXPECT_EQ(DevBackendCommandLine::Parse({}, {"/default"}).options.fixturesFolder, "/default");
}

// The executable sits in the same build tree as this test program.
std::filesystem::path Executable() {
    // With this program at /b/tests/prog, the two parent_path calls lead to /b, and the result is
    // /b/tools/devbackend/karvo-devbackend.
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "tools" / "devbackend" /
           "karvo-devbackend";
}

struct Outcome {
    // An exit status lies in 0 to 255, so -1 stands apart: the command could not be started or did
    // not exit normally.
    int status = -1;
    std::string output;
};

Outcome RunWith(const std::string& arguments) {
    Outcome run;
    const std::string command = Executable().string() + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char chunk[512];
    // Read up to the end before pclose; closing the pipe earlier could kill a child that is still
    // writing.
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) {
        run.output.append(chunk, got);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(DevBackendCommandLine, TheExecutablePrintsUsageForHelpAndRefusesABadPort) {
    if (!std::filesystem::exists(Executable())) {
        GTEST_SKIP() << "karvo-devbackend is not built beside this test program";
    }
    const Outcome help = RunWith("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output, DevBackendCommandLine::k_usage);
    // Refused before it listens: nothing on standard output, a failure status.
    const Outcome badPort = RunWith("--port http");
    EXPECT_EQ(badPort.status, 2);
    EXPECT_EQ(badPort.output, "");
}

}  // namespace
}  // namespace devbackend
