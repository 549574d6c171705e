// The karvo executable: reads the settings, runs the start-up sequence from the
// "Splash" scene and then the frame loop.
//
//   karvo [--headless] [--frames N | --seconds S] [--screenshot FILE] [--settings FILE] [setting flags]
//
// By default the game opens a resizable 540 x 960 window, takes the mouse as
// the touch and Escape as the back key, and draws every frame; closing the
// window quits as the exit popup does. --headless runs without a window and
// needs no display. --frames N ticks N frames of a fixed 1/60 s as fast as
// they go (tests of the loop itself). --seconds S keeps real time at the
// engine's frame rate for S seconds, so the game's requests have time to be
// answered; without either the game runs until interrupted or until the
// player quits.
//
// --screenshot FILE draws the last frame (offscreen, at the window size) into
// a PNG file; it needs --frames or --seconds. Drawing needs the font file
// (--font-file, default DejaVu Sans); a missing one is an error before start.
//
// With no gateway setting, a developer build starts the development backend
// in this process on loopback and plays against it.

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "backend/ServiceAddress.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/input/Screen.h"
#include "logging/Logger.h"
#include "files/AtomicFile.h"
#include "platform/ProcessMemory.h"
#include "platform/RealTimeLoop.h"
#include "platform/Settings.h"
#include "platform/sdl/PngWriter.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlInputPump.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/SdlWindow.h"
#include "shell/ExitGamePopup.h"
#include "shell/GameApp.h"

#if KARVO_DEVTOOLS
#include "devbackend/DevBackend.h"
#endif

namespace {

constexpr int k_exitBadArguments = 2;
constexpr int k_exitNoBackend = 3;
// Nothing can be shown: no font to draw with, or no display for the window.
constexpr int k_exitNoDrawing = 4;
constexpr int k_exitNoWindow = 4;
constexpr int k_windowWidth = 540;
constexpr int k_windowHeight = 960;
constexpr float k_fixedFrameTime = 1.f / 60.f;
constexpr std::string_view k_defaultApplicationVersion = "1.0.0";
constexpr std::string_view k_defaultApplicationId = "com.karvo.client";

std::atomic<bool> s_interrupted{false};

void OnInterrupt(int) { s_interrupted = true; }

struct Options {
    std::optional<std::int64_t> frames;
    std::optional<double> seconds;
    bool headless = false;
    std::optional<std::string> screenshot;
    // Everything else: the settings' own flags.
    std::vector<std::string_view> settingArguments;
};

void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: karvo [--headless] [--frames N | --seconds S] [--screenshot FILE] [--settings FILE]\n"
        "             [--gateway URL] [--data-folder DIR] [--language CODE] [other setting flags]\n",
        to);
}

// Nullopt (with a message on stderr) for arguments that do not parse.
std::optional<Options> ParseArguments(int argc, char** argv, bool& helpAsked) {
    Options options;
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
        if (argument == "--screenshot") {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                std::fputs("karvo: --screenshot needs a file name\n", stderr);
                return std::nullopt;
            }
            options.screenshot = argv[++i];
            continue;
        }
        if (argument != "--frames" && argument != "--seconds") {
            options.settingArguments.push_back(argument);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "karvo: %s needs a value\n", argv[i]);
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        if (options.frames || options.seconds) {
            std::fputs("karvo: give one of --frames and --seconds, once\n", stderr);
            return std::nullopt;
        }
        if (argument == "--frames") {
            std::int64_t frames = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), frames);
            if (error != std::errc{} || end != value.data() + value.size() || frames < 0) {
                std::fprintf(stderr, "karvo: --frames needs a whole number of 0 or more, not '%s'\n",
                             std::string(value).c_str());
                return std::nullopt;
            }
            options.frames = frames;
        } else {
            double seconds = 0.0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(seconds) ||
                seconds < 0.0 || seconds > 1e9) {
                std::fprintf(stderr, "karvo: --seconds needs a number of 0 or more, not '%s'\n",
                             std::string(value).c_str());
                return std::nullopt;
            }
            options.seconds = seconds;
        }
    }
    if (options.screenshot && !options.frames && !options.seconds) {
        std::fputs("karvo: --screenshot needs --frames N or --seconds S\n", stderr);
        return std::nullopt;
    }
    return options;
}

// Draws the engine's current frame into `surface`; the window loop calls it
// once per frame, the screenshot once at the end.
void DrawFrame(engine::Engine& engine, platform::SceneRenderer& renderer, SDL_Surface* surface) {
    renderer.Render(engine, surface);
}

// Distinct colours of a 32-bit surface: the log gives it, so a blank frame shows.
std::size_t ColorCount(SDL_Surface* surface) {
    std::set<Uint32> colors;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
        colors.insert(row, row + surface->w);
    }
    return colors.size();
}

// The last frame, offscreen at the screen's size, as a PNG. Empty on success;
// `colors` is the frame's number of distinct colours.
std::string WriteScreenshot(engine::Engine& engine, platform::SceneRenderer& renderer, const std::string& path,
                            std::size_t& colors) {
    std::string error;
    const platform::SdlLibrary* sdl = platform::SdlLibrary::Get(error);
    if (sdl == nullptr) return error;
    const engine::Screen& screen = engine::Screen::Of(engine);
    SDL_Surface* surface =
        sdl->SDL_CreateRGBSurfaceWithFormat(0, screen.Width(), screen.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return std::string("cannot make an offscreen surface: ") + sdl->SDL_GetError();
    }
    DrawFrame(engine, renderer, surface);
    colors = ColorCount(surface);
    error = platform::SavePng(surface, path);
    sdl->SDL_FreeSurface(surface);
    return error;
}

// The folder the game keeps its files in when the settings name none.
std::string DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return (std::filesystem::path(xdg) / "karvo").string();
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return (std::filesystem::path(home) / ".local" / "share" / "karvo").string();
    }
    return "karvo-data";
}

// What a window adds to each frame: its input before the tick, its drawing
// after. Empty for a headless run.
struct FrameHooks {
    std::function<void()> beforeTick;
    std::function<void()> afterTick;
    std::function<bool()> closed;
};

bool Stopping(const shell::GameApp& app, const FrameHooks& hooks) {
    return s_interrupted || app.QuitRequested() || (hooks.closed && hooks.closed());
}

void TickWith(engine::Engine& engine, const FrameHooks& hooks, float deltaSeconds) {
    if (hooks.beforeTick) hooks.beforeTick();
    engine.Tick(deltaSeconds);
    if (hooks.afterTick) hooks.afterTick();
}

void RunFixedFrames(engine::Engine& engine, const shell::GameApp& app, const FrameHooks& hooks, std::int64_t frames) {
    for (std::int64_t i = 0; i < frames && !Stopping(app, hooks); ++i) {
        TickWith(engine, hooks, k_fixedFrameTime);
    }
}

void RunRealTime(engine::Engine& engine, const shell::GameApp& app, const FrameHooks& hooks,
                 std::optional<double> seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto budget = seconds ? std::optional(std::chrono::duration<double>(*seconds)) : std::nullopt;
    platform::RealTimeLoop::Run(
        engine, [&] { return Stopping(app, hooks) || (budget && Clock::now() - start >= *budget); },
        [&](float deltaSeconds) { TickWith(engine, hooks, deltaSeconds); });
}

std::string LoadedScenes(engine::Engine& engine) {
    std::string names;
    for (engine::Scene* scene : engine.Scenes().LoadedScenes()) {
        if (!names.empty()) names += ", ";
        names += scene->Name();
    }
    return names.empty() ? "none" : names;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ConfigureProcessMemory();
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
    platform::Settings defaults;
    defaults.applicationVersion = k_defaultApplicationVersion;
    defaults.applicationId = k_defaultApplicationId;
    defaults.dataFolder = DefaultDataFolder();
    platform::SettingsResult read = platform::Settings::FromCommandLine(options->settingArguments, defaults);
    if (!read.Ok()) {
        std::fprintf(stderr, "karvo: %s\n", read.error.c_str());
        PrintUsage(stderr);
        return k_exitBadArguments;
    }
    platform::Settings settings = std::move(read.settings);
    logging::Logger& log = logging::Logger::Instance();

    // Drawing is checked before anything starts, so a missing font is a clear
    // error and not a crash halfway through a run.
    std::unique_ptr<platform::SceneRenderer> renderer;
    if (options->screenshot || !options->headless) {
        platform::SceneRendererOptions drawing;
        if (!settings.fontFile.empty()) drawing.fontFile = settings.fontFile;
        std::string error;
        renderer = platform::SceneRenderer::Create(drawing, error);
        if (!renderer) {
            std::fprintf(stderr, "karvo: cannot draw: %s\n", error.c_str());
            return k_exitNoDrawing;
        }
    }

    // The window next: without a display there is nothing to start the rest for.
    std::unique_ptr<platform::SdlWindow> window;
    if (!options->headless) {
        std::string error;
        window = platform::SdlWindow::Open(platform::SdlWindowOptions{}, error);
        if (!window) {
            std::fprintf(stderr, "karvo: cannot open the game window: %s\n"
                                 "karvo: set DISPLAY to a running X server, or start with --headless\n",
                         error.c_str());
            return k_exitNoWindow;
        }
        log.Info("karvo: window open (" + std::to_string(window->Width()) + " x " +
                 std::to_string(window->Height()) + ", video driver " + platform::SdlWindow::VideoDriver() + ")");
    }

    // The folder holds the login record and the credential store: what this
    // creates of it is the owner's alone.
    if (const files::FileWriteResult made = files::AtomicFile::CreateFolders(settings.dataFolder);
        !made.Ok()) {
        std::fprintf(stderr, "karvo: cannot use the data folder: %s\n", made.message.c_str());
        return k_exitBadArguments;
    }

#if KARVO_DEVTOOLS
    std::unique_ptr<devbackend::DevBackend> localBackend;
    if (settings.gateway.empty()) {
        devbackend::DevBackendOptions backendOptions;
        backendOptions.fixturesFolder = KARVO_FIXTURES_DIR;
        // The accounts and profiles live beside the game's own files, so the next
        // start on this data folder logs in to the same account.
        backendOptions.stateFile = std::filesystem::path(settings.dataFolder) / "devbackend-state.json";
        // The backend parses the tables now and the game parses the same ones as soon as
        // it has them: the second parse reuses the first one's buffers.
        data::PropsData::KeepLoadBuffersForOneMoreLoad();
        localBackend = std::make_unique<devbackend::DevBackend>(std::move(backendOptions));
        if (const std::string error = localBackend->Start(); !error.empty()) {
            std::fprintf(stderr, "karvo: the development backend did not start: %s\n", error.c_str());
            return k_exitNoBackend;
        }
        // Alone on this machine, a player looking for a PvP rival meets the backend's bot.
        localBackend->Pvp().SetBotRival(true);
        settings.gateway = localBackend->BaseUrl();
        settings.allowLoopbackHttp = true;
        log.Info("karvo: playing against the development backend at " + settings.gateway);
    }
#endif
    if (settings.gateway.empty()) {
        std::fputs("karvo: no gateway configured (--gateway URL or \"gateway\" in the settings file)\n", stderr);
        return k_exitNoBackend;
    }
    if (!backend::ServiceAddress::IsAcceptable(settings.gateway, backend::AddressKind::Http,
                                               settings.allowLoopbackHttp)) {
        std::fprintf(stderr,
                     "karvo: the gateway %s is refused: it must be https, or http to this machine with "
                     "--allow-loopback-http\n",
                     settings.gateway.c_str());
        return k_exitBadArguments;
    }
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    int exitCode = 0;
    {
        engine::Engine engine;
        shell::GamePlatform platform = shell::GamePlatform::Desktop(engine, settings);
        shell::GameApp app(engine, settings, std::move(platform));
        FrameHooks hooks;
        std::optional<platform::SdlInputPump> pump;
        if (window) {
            pump.emplace(engine, *window);
            // Closing the window quits as the exit popup's "exit game" does.
            pump->SetCloseHandler([&engine] {
                if (const auto& hook = shell::ExitGamePopup::QuitHookOf(engine); hook.quit) hook.quit();
            });
            hooks.beforeTick = [&pump] { pump->Pump(); };
            hooks.afterTick = [&engine, &window, &renderer] {
                if (SDL_Surface* surface = window->Surface()) {
                    DrawFrame(engine, *renderer, surface);
                    window->Present();
                }
            };
            hooks.closed = [&pump] { return pump->CloseRequested(); };
        } else if (options->screenshot) {
            engine::Screen::Of(engine).SetResolution(k_windowWidth, k_windowHeight);
        }
        app.Start();
        if (options->frames) {
            RunFixedFrames(engine, app, hooks, *options->frames);
        } else {
            RunRealTime(engine, app, hooks, options->seconds);
        }
        log.Info("karvo: stopped after " + std::to_string(engine.Clock().FrameCount()) +
                 " frames; loaded scenes: " + LoadedScenes(engine));
        if (options->screenshot) {
            const engine::Scene* shown = engine.Scenes().ActiveScene();
            std::size_t colors = 0;
            if (const std::string error = WriteScreenshot(engine, *renderer, *options->screenshot, colors);
                !error.empty()) {
                std::fprintf(stderr, "karvo: the screenshot failed: %s\n", error.c_str());
                exitCode = k_exitNoDrawing;
            } else {
                const engine::Screen& screen = engine::Screen::Of(engine);
                log.Info("karvo: screenshot of scene " + (shown ? shown->Name() : std::string("none")) + " (" +
                         std::to_string(screen.Width()) + " x " + std::to_string(screen.Height()) + ", " +
                         std::to_string(colors) + " colours) written to " + *options->screenshot);
            }
        }
    }
    return exitCode;
}
