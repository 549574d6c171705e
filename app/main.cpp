// The karvo executable: starts the engine and runs the frame loop.
//
//   karvo [--headless] [--frames N | --seconds S]
//
// Headless runs tick N frames (or S seconds' worth) of a fixed 1/60 s as fast
// as they go. Without --headless the loop keeps real time at the engine's
// target frame rate, until the frame or second budget is spent or the process
// is interrupted.

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/Engine.h"
#include "logging/Logger.h"

namespace {

constexpr int k_exitBadArguments = 2;
constexpr float k_fixedFrameTime = 1.f / 60.f;

std::atomic<bool> s_interrupted{false};

void OnInterrupt(int) { s_interrupted = true; }

struct Options {
    bool headless = false;
    std::optional<std::int64_t> frames;
};

void PrintUsage(std::FILE* to) { std::fputs("usage: karvo [--headless] [--frames N | --seconds S]\n", to); }

// Nullopt (with a message on stderr) for arguments that do not parse.
std::optional<Options> ParseArguments(int argc, char** argv, bool& helpAsked) {
    Options options;
    bool framesGiven = false;
    bool secondsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            helpAsked = true;
            return options;
        }
        if (argument == "--headless") {
            options.headless = true;
            continue;
        }
        if (argument != "--frames" && argument != "--seconds") {
            std::fprintf(stderr, "karvo: unknown argument '%s'\n", argv[i]);
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "karvo: %s needs a value\n", argv[i]);
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        if (framesGiven || secondsGiven) {
            std::fputs("karvo: give one of --frames and --seconds, once\n", stderr);
            return std::nullopt;
        }
        if (argument == "--frames") {
            framesGiven = true;
            std::int64_t frames = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), frames);
            if (error != std::errc{} || end != value.data() + value.size() || frames < 0) {
                std::fprintf(stderr, "karvo: --frames needs a whole number of 0 or more, not '%s'\n", std::string(value).c_str());
                return std::nullopt;
            }
            options.frames = frames;
        } else {
            secondsGiven = true;
            double seconds = 0.0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(seconds) || seconds < 0.0 || seconds > 1e9) {
                std::fprintf(stderr, "karvo: --seconds needs a number of 0 or more, not '%s'\n", std::string(value).c_str());
                return std::nullopt;
            }
            options.frames = static_cast<std::int64_t>(std::ceil(seconds / k_fixedFrameTime - 1e-6));
        }
    }
    if (options.headless && !options.frames) {
        std::fputs("karvo: --headless needs --frames N or --seconds S\n", stderr);
        return std::nullopt;
    }
    return options;
}

void RunHeadless(engine::Engine& engine, std::int64_t frames) {
    for (std::int64_t i = 0; i < frames && !s_interrupted; ++i) {
        engine.Tick(k_fixedFrameTime);
    }
}

// The one place besides the engine's default wall clock that reads a real clock.
void RunRealTime(engine::Engine& engine, std::optional<std::int64_t> frames) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::time_point next = last;
    for (std::int64_t i = 0; (!frames || i < *frames) && !s_interrupted; ++i) {
        const int rate = engine.Clock().TargetFrameRate();
        if (rate > 0) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
            std::this_thread::sleep_until(next);
        }
        const Clock::time_point now = Clock::now();
        if (now - next > std::chrono::milliseconds(250)) {
            next = now;  // after a stall, do not race to catch up
        }
        engine.Tick(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool helpAsked = false;
    const std::optional<Options> options = ParseArguments(argc, argv, helpAsked);
    if (helpAsked) {
        PrintUsage(stdout);
        return 0;
    }
    if (!options) {
        PrintUsage(stderr);
        return k_exitBadArguments;
    }
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    engine::Engine engine;
    if (options->headless) {
        RunHeadless(engine, *options->frames);
    } else {
        RunRealTime(engine, options->frames);
    }
    logging::Logger::Instance().Info("karvo: stopped after " + std::to_string(engine.Clock().FrameCount()) + " frames");
    return 0;
}
