// A cold start, from loading "Splash" to the world map shown, against the development
// backend in this process on loopback: gateway, production-sized game tables, texts,
// live-ops, guest account and login, default profile, mail. Frames tick as fast as the
// answers arrive. Wall time and the CPU time of the whole process (the backend's
// thread included) per start; the backend's set-up alone and with the first start it
// serves.
//
// The tables come from KARVO_PROPS_DOC when set; otherwise tools/tablesgen writes them
// (about 5 MB: 400 species, 1260 levels) into a copy of the test fixtures.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "devbackend/DevBackend.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "logging/Logger.h"
#include "platform/CurlHttpClient.h"
#include "shell/GameApp.h"
#include "shell/ManageScenes.h"

namespace {

namespace fs = std::filesystem;

// The test fixtures with production-sized tables in place of the small ones.
fs::path ProductionFixtures() {
    const fs::path folder = fs::temp_directory_path() / "karvo_bench_startup_fixtures";
    fs::remove_all(folder);
    fs::copy(KARVO_FIXTURES_DIR, folder, fs::copy_options::recursive);
    const fs::path tables = folder / "tables" / "props.json";
    if (const char* document = std::getenv("KARVO_PROPS_DOC")) {
        fs::copy_file(document, tables, fs::copy_options::overwrite_existing);
        return folder;
    }
    const fs::path generator = fs::path(KARVO_FIXTURES_DIR) / ".." / ".." / "tools" / "tablesgen" / "tablesgen.py";
    const std::string command = "python3 \"" + generator.string() + "\" -o \"" + tables.string() + "\"";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("tables generator failed: " + command);
    return folder;
}

bool WorldMapShown(engine::Engine& engine) {
    if (shell::ManageScenes::IsSwitching()) return false;
    for (engine::Scene* scene : engine.Scenes().LoadedScenes()) {
        if (scene->Name() == "WorldMap") return true;
    }
    return false;
}

// An empty data folder, made outside the timing.
fs::path FreshFolder(benchmark::State& state, const fs::path& folder) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    state.ResumeTiming();
    return folder;
}

// One start of the game on an empty data folder against `backend`; false when it did
// not reach the world map.
bool StartOnce(devbackend::DevBackend& backend, const fs::path& dataFolder) {
    platform::Settings settings;
    settings.gateway = backend.BaseUrl();
    settings.applicationVersion = "1.0.0";
    settings.dataFolder = dataFolder.string();
    settings.allowLoopbackHttp = true;

    engine::Engine engine;
    shell::GamePlatform platform = shell::GamePlatform::Desktop(engine, settings);
    auto http = std::make_unique<platform::CurlHttpClient>(platform::HttpClientOptions::FromSettings(settings));
    platform::CurlHttpClient& client = *http;
    platform.http = std::move(http);
    shell::GameApp app(engine, settings, std::move(platform));
    app.Start();
    for (int frame = 0; frame < 100'000; ++frame) {
        client.WaitForActivity(std::chrono::milliseconds(1));
        engine.Tick(1.f / 60.f);
        if (WorldMapShown(engine)) return true;
    }
    return false;
}

const fs::path& Fixtures() {
    static const fs::path fixtures = ProductionFixtures();
    return fixtures;
}

// Repeated starts against one backend that is already up.
void BM_StartUpToWorldMap(benchmark::State& state) {
    logging::Logger::Instance().SetMinimumLevel(logging::LogLevel::Error);
    devbackend::DevBackend backend(devbackend::DevBackendOptions{Fixtures(), 0});
    if (const std::string error = backend.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const fs::path dataRoot = fs::temp_directory_path() / "karvo_bench_startup_data";
    int run = 0;
    for (auto _ : state) {
        if (!StartOnce(backend, FreshFolder(state, dataRoot / std::to_string(run++)))) {
            state.SkipWithError("the start-up did not reach the world map");
            break;
        }
    }
    fs::remove_all(dataRoot);
}
BENCHMARK(BM_StartUpToWorldMap)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The backend alone: made over the fixtures, started and stopped, as a developer
// client does once before its first start.
void BM_DevBackendSetUp(benchmark::State& state) {
    logging::Logger::Instance().SetMinimumLevel(logging::LogLevel::Error);
    const fs::path& fixtures = Fixtures();
    for (auto _ : state) {
        devbackend::DevBackend backend(devbackend::DevBackendOptions{fixtures, 0});
        if (const std::string error = backend.Start(); !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(BM_DevBackendSetUp)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// A backend made for each start: its set-up and the first start it serves.
void BM_StartUpWithBackendSetUp(benchmark::State& state) {
    logging::Logger::Instance().SetMinimumLevel(logging::LogLevel::Error);
    const fs::path& fixtures = Fixtures();
    const fs::path dataRoot = fs::temp_directory_path() / "karvo_bench_startup_first_data";
    int run = 0;
    for (auto _ : state) {
        devbackend::DevBackend backend(devbackend::DevBackendOptions{fixtures, 0});
        if (const std::string error = backend.Start(); !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (!StartOnce(backend, FreshFolder(state, dataRoot / std::to_string(run++)))) {
            state.SkipWithError("the start-up did not reach the world map");
            break;
        }
    }
    fs::remove_all(dataRoot);
}
BENCHMARK(BM_StartUpWithBackendSetUp)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
