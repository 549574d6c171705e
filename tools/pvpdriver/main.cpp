// karvo-pvpdriver: one game client for the tests that need more than one game
// (the singletons allow one per process). It runs a shell::GameApp on the real
// clock from its own data folder, against the gateway given, moves by the
// touches of a script and writes what it saw as a JSON report.
//
//   karvo-pvpdriver --script FILE --report FILE [--timeout S] [--step-timeout S]
//                   --gateway URL [--allow-loopback-http] [--data-folder DIR] [other setting flags]
//
// Exit status: 0 when every step passed, 1 when one failed or the run ran out
// of time (the report says which), 2 for bad arguments or a bad script.

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "DriverScript.h"
#include "ScriptRunner.h"
#include "backend/ServiceAddress.h"
#include "engine/Engine.h"
#include "engine/input/Screen.h"
#include "files/AtomicFile.h"
#include "platform/RealTimeLoop.h"
#include "platform/Settings.h"
#include "shell/GameApp.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int k_exitStepFailed = 1;
constexpr int k_exitBadArguments = 2;
constexpr int k_screenWidth = 540;
constexpr int k_screenHeight = 960;
constexpr double k_defaultTimeout = 300.0;
constexpr double k_defaultStepTimeout = 60.0;

struct Options {
    std::string script;
    std::string report;
    double timeout = k_defaultTimeout;
    double stepTimeout = k_defaultStepTimeout;
    // Views into argv, which lasts as long as the process, so the texts need no copies.
    std::vector<std::string_view> settingArguments;
};

void PrintUsage() {
    std::fputs("usage: karvo-pvpdriver --script FILE --report FILE [--timeout S] [--step-timeout S]\n"
               "                       --gateway URL [--allow-loopback-http] [--data-folder DIR] [setting flags]\n",
               stderr);
}

// Reads the whole text as a number of seconds, or answers nothing. "1.5" gives 1.5; "12s" is
// refused because the parse stops at the "s". Infinity, NaN, zero, negative values and anything
// above the script's own step maximum are refused too, and that maximum holds for both time flags.
std::optional<double> Seconds(std::string_view value) {
    double seconds = 0.0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(seconds) || seconds <= 0.0 ||
        seconds > pvpdriver::k_maxStepSeconds) {
        return std::nullopt;
    }
    return seconds;
}

std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool ours = argument == "--script" || argument == "--report" || argument == "--timeout" ||
                          argument == "--step-timeout";
        if (!ours) {
            // An argument not known here is no error yet: it is passed on in its original order,
            // flag and value as separate entries, for the settings parser to judge.
            options.settingArguments.push_back(argument);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "karvo-pvpdriver: %s needs a value\n", argv[i]);
            return std::nullopt;
        }
        // Steps over the value, so the loop does not take it for an argument of its own. A flag
        // given twice keeps its last value.
        const std::string_view value = argv[++i];
        if (argument == "--script") {
            options.script = value;
        } else if (argument == "--report") {
            options.report = value;
        } else {
            // Only the two time flags are left here, as the test above lets in just four names.
            const std::optional<double> seconds = Seconds(value);
            if (!seconds) {
                // The index already stands on the value, so the flag is one place back.
                std::fprintf(stderr, "karvo-pvpdriver: %s needs seconds above 0, not '%s'\n", argv[i - 1],
                             std::string(value).c_str());
                return std::nullopt;
            }
            (argument == "--timeout" ? options.timeout : options.stepTimeout) = *seconds;
        }
    }
    // An empty value counts the same as a missing flag.
    if (options.script.empty() || options.report.empty()) {
        std::fputs("karvo-pvpdriver: --script and --report are required\n", stderr);
        return std::nullopt;
    }
    return options;
}

// Answers nothing only when the file cannot be opened; an empty file is an empty string, which the
// script reader then judges.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        PrintUsage();
        return k_exitBadArguments;
    }
    const std::optional<std::string> scriptText = ReadFile(options->script);
    if (!scriptText) {
        std::fprintf(stderr, "karvo-pvpdriver: cannot read the script %s\n", options->script.c_str());
        return k_exitBadArguments;
    }
    std::string error;
    // Script and settings are checked before an engine exists, so bad input ends with status 2 and
    // no game started.
    std::optional<std::vector<pvpdriver::DriverStep>> steps = pvpdriver::ReadDriverScript(*scriptText, error);
    if (!steps) {
        std::fprintf(stderr, "karvo-pvpdriver: %s: %s\n", options->script.c_str(), error.c_str());
        return k_exitBadArguments;
    }
    platform::Settings defaults;
    defaults.applicationVersion = "1.0.0";
    defaults.applicationId = "com.karvo.client";
    // A relative path, so without another setting the folder lies under the directory the process
    // was started in.
    defaults.dataFolder = "karvo-pvpdriver-data";
    platform::SettingsResult read = platform::Settings::FromCommandLine(options->settingArguments, defaults);
    if (!read.Ok()) {
        std::fprintf(stderr, "karvo-pvpdriver: %s\n", read.error.c_str());
        PrintUsage();
        return k_exitBadArguments;
    }
    platform::Settings settings = std::move(read.settings);
    // Tested before the data folder is created, so a refused address ends the run without making
    // one.
    if (settings.gateway.empty() ||
        !backend::ServiceAddress::IsAcceptable(settings.gateway, backend::AddressKind::Http,
                                               settings.allowLoopbackHttp)) {
        std::fputs("karvo-pvpdriver: --gateway needs an https address, or http to this machine with "
                   "--allow-loopback-http\n",
                   stderr);
        return k_exitBadArguments;
    }
    if (const files::FileWriteResult made = files::AtomicFile::CreateFolders(settings.dataFolder); !made.Ok()) {
        std::fprintf(stderr, "karvo-pvpdriver: cannot use the data folder: %s\n", made.message.c_str());
        return k_exitBadArguments;
    }

    // These two outlive the block below, so the report is written after the runner, the app and
    // the engine are gone. Inside the block the order of declaration matters: the runner holds a
    // reference to the engine and has to be destroyed before it.
    std::string report;
    bool failed = false;
    {
        engine::Engine engine;
        // Set before the app is built, so that the app never sees another screen size.
        engine::Screen::Of(engine).SetResolution(k_screenWidth, k_screenHeight);
        shell::GamePlatform platform = shell::GamePlatform::Desktop(engine, settings);
        shell::GameApp app(engine, settings, std::move(platform));
        // The steps are moved into the runner; the local list must not be read after this.
        pvpdriver::ScriptRunner runner(engine, std::move(*steps), options->stepTimeout);
        app.Start();
        // Taken after Start returns, so the time spent starting does not count towards the run's
        // limit.
        const Clock::time_point start = Clock::now();
        // Ends the run through the runner instead of just answering true, so the step in progress
        // is recorded as failed with the reason. Abandon ignores calls after the end, which lets
        // this be asked again at no harm. If the time is up and the game has quit as well, the
        // time is what the report names.
        const auto stop = [&] {
            const Clock::time_point now = Clock::now();
            if (std::chrono::duration<double>(now - start).count() > options->timeout) {
                runner.Abandon("the run's " + std::to_string(options->timeout) + " s are up", now);
            } else if (app.QuitRequested()) {
                runner.Abandon("the game quit", now);
            }
            return runner.Finished();
        };
        platform::RealTimeLoop::Run(engine, stop, [&](float deltaSeconds) {
            // The tick comes first, so the runner checks the state this frame has just produced.
            engine.Tick(deltaSeconds);
            runner.Update(Clock::now());
        });
        report = runner.Report();
        failed = runner.Failed();
    }
    // A report that cannot be written gives status 2 whatever the steps did, as the caller then
    // has no report to read.
    if (const files::FileWriteResult written = files::AtomicFile::Write(options->report, report); !written.Ok()) {
        std::fprintf(stderr, "karvo-pvpdriver: cannot write the report: %s\n", written.message.c_str());
        return k_exitBadArguments;
    }
    // Running out of time and the game quitting are covered too, since Abandon marks the run as
    // failed.
    return failed ? k_exitStepFailed : 0;
}
