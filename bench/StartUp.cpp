// A cold start, from loading "Splash" to the world map shown, against the development
// backend in this process on loopback: gateway, production-sized game tables, texts,
// live-ops, guest account and login, default profile, mail. Frames tick as fast as the
// answers arrive. Wall time and the CPU time of the whole process (the backend's
// thread included) per start; the backend's set-up alone and with the first start it
// serves.
//
// BM_FirstStartInFreshProcess runs each start in a new process of this executable, as a
// developer's first start is: nothing loaded, nothing warmed up, the backend set up in the
// same process first. It reports the medians of that process's figures: the client's CPU
// (its main thread during the start), the backend's set-up (the whole process's CPU while
// it is made and started), the backend's serving (the rest of the process's CPU during the
// start), the CPU spent before either (loading the program and its libraries) and the wall
// time of the start alone. Every start ends when the world map is shown; the game's
// teardown after it is reported on its own (teardown_cpu_ms).
//
// The tables come from KARVO_PROPS_DOC when set; otherwise tools/tablesgen writes them
// (about 5 MB: 400 species, 1260 levels) into a copy of the test fixtures.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/PropsData.h"
#include "devbackend/DevBackend.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "logging/Logger.h"
#include "platform/BeastHttpClient.h"
#include "platform/ProcessMemory.h"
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

double Milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// CPU time of the whole process since it started (every thread, user and system), in ms.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
}

// CPU time of the calling thread, in ms.
double ThreadCpuMs() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The figures of one start, taken when the world map is shown: the client's CPU (the
// calling thread's) and the whole process's CPU and the wall time at that moment. The
// game's teardown after it is timed apart: it is no part of the start.
struct StartFigures {
    double clientCpuMs = 0;
    double processCpuAtShownMs = 0;
    std::chrono::steady_clock::time_point shownAt;
    double teardownCpuMs = 0;
};

// One start of the game on an empty data folder against `backend`; false when it did
// not reach the world map.
bool StartOnce(devbackend::DevBackend& backend, const fs::path& dataFolder, StartFigures& figures) {
    const double clientStart = ThreadCpuMs();
    bool shown = false;
    {
        platform::Settings settings;
        settings.gateway = backend.BaseUrl();
        settings.applicationVersion = "1.0.0";
        settings.dataFolder = dataFolder.string();
        settings.allowLoopbackHttp = true;

        engine::Engine engine;
        shell::GamePlatform platform = shell::GamePlatform::Desktop(engine, settings);
        auto http = std::make_unique<platform::BeastHttpClient>(platform::HttpClientOptions::FromSettings(settings));
        platform::BeastHttpClient& client = *http;
        platform.http = std::move(http);
        shell::GameApp app(engine, settings, std::move(platform));
        app.Start();
        for (int frame = 0; frame < 100'000 && !shown; ++frame) {
            client.WaitForActivity(std::chrono::milliseconds(1));
            engine.Tick(1.f / 60.f);
            shown = WorldMapShown(engine);
        }
        if (!shown) return false;
        figures.shownAt = std::chrono::steady_clock::now();
        figures.clientCpuMs = ThreadCpuMs() - clientStart;
        figures.processCpuAtShownMs = ProcessCpuMs();
    }
    figures.teardownCpuMs = ThreadCpuMs() - clientStart - figures.clientCpuMs;
    return true;
}

const fs::path& Fixtures() {
    static const fs::path fixtures = ProductionFixtures();
    return fixtures;
}

// Repeated starts against one backend that is already up; client_cpu_ms is the median of
// the client's own CPU (its main thread) per start.
void BM_StartUpToWorldMap(benchmark::State& state) {
    logging::Logger::Instance().SetMinimumLevel(logging::LogLevel::Error);
    devbackend::DevBackend backend(devbackend::DevBackendOptions{Fixtures(), 0});
    if (const std::string error = backend.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const fs::path dataRoot = fs::temp_directory_path() / "karvo_bench_startup_data";
    int run = 0;
    std::vector<double> client, teardown;
    for (auto _ : state) {
        const fs::path folder = FreshFolder(state, dataRoot / std::to_string(run++));
        StartFigures figures;
        if (!StartOnce(backend, folder, figures)) {
            state.SkipWithError("the start-up did not reach the world map");
            break;
        }
        client.push_back(figures.clientCpuMs);
        teardown.push_back(figures.teardownCpuMs);
    }
    state.counters["client_cpu_ms"] = Median(client);
    state.counters["teardown_cpu_ms"] = Median(teardown);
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
        StartFigures figures;
        if (!StartOnce(backend, FreshFolder(state, dataRoot / std::to_string(run++)), figures)) {
            state.SkipWithError("the start-up did not reach the world map");
            break;
        }
    }
    fs::remove_all(dataRoot);
}
BENCHMARK(BM_StartUpWithBackendSetUp)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

constexpr std::string_view k_firstStartFlag = "--first-start";

// The figures of one first start, as the child process prints them.
struct FirstStart {
    double beforeCpuMs = 0;
    double setUpCpuMs = 0;
    double clientCpuMs = 0;
    double servingCpuMs = 0;
    double wallMs = 0;
    double teardownCpuMs = 0;
};

// The child's side: the backend set up and one start, in this fresh process; prints the
// figures on one line, or nothing when the start failed.
int RunFirstStart(const fs::path& fixtures, const fs::path& dataFolder) {
    FirstStart figures;
    figures.beforeCpuMs = ProcessCpuMs();
    logging::Logger::Instance().SetMinimumLevel(logging::LogLevel::Error);
    // As the game does with the backend it runs itself.
    data::PropsData::KeepLoadBuffersForOneMoreLoad();
    devbackend::DevBackend backend(devbackend::DevBackendOptions{fixtures, 0});
    if (const std::string error = backend.Start(); !error.empty()) {
        std::fprintf(stderr, "the development backend did not start: %s\n", error.c_str());
        return 1;
    }
    const double setUpEnd = ProcessCpuMs();
    figures.setUpCpuMs = setUpEnd - figures.beforeCpuMs;
    const auto wallStart = std::chrono::steady_clock::now();
    StartFigures start;
    if (!StartOnce(backend, dataFolder, start)) {
        std::fputs("the start-up did not reach the world map\n", stderr);
        return 1;
    }
    figures.wallMs = std::chrono::duration<double, std::milli>(start.shownAt - wallStart).count();
    figures.clientCpuMs = start.clientCpuMs;
    figures.servingCpuMs = start.processCpuAtShownMs - setUpEnd - figures.clientCpuMs;
    figures.teardownCpuMs = start.teardownCpuMs;
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", figures.beforeCpuMs, figures.setUpCpuMs, figures.clientCpuMs,
                figures.servingCpuMs, figures.wallMs, figures.teardownCpuMs);
    return 0;
}

// Runs one first start in a new process of this executable.
bool FirstStartInNewProcess(const fs::path& dataFolder, FirstStart& out) {
    const std::string command = "\"" + fs::read_symlink("/proc/self/exe").string() + "\" " +
                                std::string(k_firstStartFlag) + " \"" + Fixtures().string() + "\" \"" +
                                dataFolder.string() + "\"";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return false;
    const int read = std::fscanf(child, "%lf %lf %lf %lf %lf %lf", &out.beforeCpuMs, &out.setUpCpuMs,
                                 &out.clientCpuMs, &out.servingCpuMs, &out.wallMs, &out.teardownCpuMs);
    return pclose(child) == 0 && read == 6;
}

void BM_FirstStartInFreshProcess(benchmark::State& state) {
    const fs::path dataRoot = fs::temp_directory_path() / "karvo_bench_startup_fresh_data";
    int run = 0;
    std::vector<double> before, setUp, client, serving, wall, teardown;
    for (auto _ : state) {
        const fs::path folder = dataRoot / std::to_string(run++);
        fs::remove_all(folder);
        fs::create_directories(folder);
        FirstStart figures;
        if (!FirstStartInNewProcess(folder, figures)) {
            state.SkipWithError("the first start in a new process failed");
            break;
        }
        state.SetIterationTime(figures.wallMs / 1e3);
        before.push_back(figures.beforeCpuMs);
        setUp.push_back(figures.setUpCpuMs);
        client.push_back(figures.clientCpuMs);
        serving.push_back(figures.servingCpuMs);
        wall.push_back(figures.wallMs);
        teardown.push_back(figures.teardownCpuMs);
    }
    state.counters["client_cpu_ms"] = Median(client);
    state.counters["client_cpu_max_ms"] = client.empty() ? 0 : *std::max_element(client.begin(), client.end());
    state.counters["backend_setup_cpu_ms"] = Median(setUp);
    state.counters["backend_serving_cpu_ms"] = Median(serving);
    state.counters["process_load_cpu_ms"] = Median(before);
    state.counters["start_wall_ms"] = Median(wall);
    state.counters["teardown_cpu_ms"] = Median(teardown);
    fs::remove_all(dataRoot);
}
BENCHMARK(BM_FirstStartInFreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

// The benchmarks, or, started with --first-start <fixtures> <data folder>, the child of
// BM_FirstStartInFreshProcess.
int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == k_firstStartFlag) {
        platform::ConfigureProcessMemory();
        return RunFirstStart(argv[2], argv[3]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
