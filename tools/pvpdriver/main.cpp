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
#include <thread>
#include <vector>

#include "DriverScript.h"
#include "backend/ServiceAddress.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiGeometry.h"
#include "files/AtomicFile.h"
#include "json/Writer.h"
#include "logging/Logger.h"
#include "platform/Settings.h"
#include "shell/GameApp.h"
#include "shell/ManageScenes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int k_exitStepFailed = 1;
constexpr int k_exitBadArguments = 2;
constexpr int k_screenWidth = 540;
constexpr int k_screenHeight = 960;
constexpr double k_defaultTimeout = 300.0;
constexpr double k_defaultStepTimeout = 60.0;
constexpr int k_touchFinger = 0;

struct Options {
    std::string script;
    std::string report;
    double timeout = k_defaultTimeout;
    double stepTimeout = k_defaultStepTimeout;
    std::vector<std::string_view> settingArguments;
};

void PrintUsage() {
    std::fputs("usage: karvo-pvpdriver --script FILE --report FILE [--timeout S] [--step-timeout S]\n"
               "                       --gateway URL [--allow-loopback-http] [--data-folder DIR] [setting flags]\n",
               stderr);
}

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
            options.settingArguments.push_back(argument);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "karvo-pvpdriver: %s needs a value\n", argv[i]);
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        if (argument == "--script") {
            options.script = value;
        } else if (argument == "--report") {
            options.report = value;
        } else {
            const std::optional<double> seconds = Seconds(value);
            if (!seconds) {
                std::fprintf(stderr, "karvo-pvpdriver: %s needs seconds above 0, not '%s'\n", argv[i - 1],
                             std::string(value).c_str());
                return std::nullopt;
            }
            (argument == "--timeout" ? options.timeout : options.stepTimeout) = *seconds;
        }
    }
    if (options.script.empty() || options.report.empty()) {
        std::fputs("karvo-pvpdriver: --script and --report are required\n", stderr);
        return std::nullopt;
    }
    return options;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What one step saw.
struct StepOutcome {
    bool ok = false;
    double seconds = 0.0;
    std::string detail;
    std::vector<std::string> seen;
};

// Runs the steps one after another, one check per frame.
class ScriptRunner {
public:
    ScriptRunner(engine::Engine& engine, std::vector<pvpdriver::DriverStep> steps, double stepTimeout)
        : m_engine(engine), m_steps(std::move(steps)), m_stepTimeout(stepTimeout) {}

    bool Finished() const { return m_failed || m_outcomes.size() == m_steps.size(); }
    bool Failed() const { return m_failed; }

    // After each frame.
    void Update(Clock::time_point now) {
        if (Finished()) return;
        if (!m_stepStart) m_stepStart = now;
        const pvpdriver::DriverStep& step = m_steps[m_outcomes.size()];
        const double elapsed = std::chrono::duration<double>(now - *m_stepStart).count();
        StepOutcome outcome;
        if (Try(step, elapsed, outcome)) {
            Finish(step, elapsed, std::move(outcome), true);
        } else if (step.action != pvpdriver::Action::Wait && elapsed > step.timeout.value_or(m_stepTimeout)) {
            outcome.detail = "timed out after " + std::to_string(elapsed) + " s";
            Finish(step, elapsed, std::move(outcome), false);
        }
    }

    // Ends the run with the step in progress failed, as when the run's own time is up.
    void Abandon(const std::string& why, Clock::time_point now) {
        if (Finished()) return;
        const double elapsed = m_stepStart ? std::chrono::duration<double>(now - *m_stepStart).count() : 0.0;
        StepOutcome outcome;
        outcome.detail = why;
        Finish(m_steps[m_outcomes.size()], elapsed, std::move(outcome), false);
    }

    std::string Report() const {
        json::Writer writer;
        writer.BeginObject();
        writer.Key("ok");
        writer.Value(!m_failed && m_outcomes.size() == m_steps.size());
        writer.Key("activeScene");
        const engine::Scene* active = m_engine.Scenes().ActiveScene();
        writer.Value(active != nullptr ? active->Name() : std::string());
        writer.Key("scenes");
        writer.BeginArray();
        for (engine::Scene* scene : m_engine.Scenes().LoadedScenes()) writer.Value(scene->Name());
        writer.EndArray();
        writer.Key("steps");
        writer.BeginArray();
        for (std::size_t i = 0; i < m_outcomes.size(); ++i) {
            const StepOutcome& outcome = m_outcomes[i];
            writer.BeginObject();
            writer.Key("action");
            writer.Value(std::string(pvpdriver::ActionName(m_steps[i].action)));
            writer.Key("name");
            writer.Value(m_steps[i].name);
            writer.Key("ok");
            writer.Value(outcome.ok);
            writer.Key("seconds");
            writer.Value(outcome.seconds);
            writer.Key("detail");
            writer.Value(outcome.detail);
            writer.Key("seen");
            writer.BeginArray();
            for (const std::string& text : outcome.seen) writer.Value(text);
            writer.EndArray();
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
        return writer.Take();
    }

private:
    engine::GameObject* Find(const std::string& name) const {
        engine::GameObject* object =
            name.find('/') != std::string::npos ? m_engine.FindPath(name) : m_engine.Find(name);
        return object != nullptr && object->ActiveInHierarchy() ? object : nullptr;
    }

    bool Try(const pvpdriver::DriverStep& step, double elapsed, StepOutcome& outcome) {
        using pvpdriver::Action;
        switch (step.action) {
            case Action::WaitScene: {
                const engine::Scene* active = m_engine.Scenes().ActiveScene();
                return active != nullptr && active->Name() == step.name && !shell::ManageScenes::IsSwitching();
            }
            case Action::WaitObject: return Find(step.name) != nullptr;
            case Action::Press: {
                engine::GameObject* object = Find(step.name);
                if (object == nullptr) return false;
                engine::Canvas::ForceUpdateCanvases(m_engine);
                const std::optional<engine::Vector2> center = engine::UiGeometry::ScreenCenter(*object);
                if (!center) return false;
                // Only once a touch there reaches it: a popup above it would take the touch.
                const std::vector<engine::RaycastResult> hits = engine::EventSystem::RaycastAll(m_engine, *center);
                engine::GameObject* top = hits.empty() ? nullptr : hits.front().gameObject.Get();
                if (top == nullptr || !top->IsChildOf(*object)) return false;
                engine::Input& input = engine::Input::Of(m_engine);
                input.TouchDown(k_touchFinger, *center);
                input.TouchUp(k_touchFinger, *center);
                outcome.detail = "touched at " + std::to_string(center->x) + ", " + std::to_string(center->y);
                return true;
            }
            case Action::Type: {
                engine::GameObject* object = Find(step.name);
                engine::InputField* field = object != nullptr ? object->GetComponent<engine::InputField>() : nullptr;
                if (field == nullptr) return false;
                field->SetText(step.text);
                return true;
            }
            case Action::Wait: return elapsed >= step.seconds;
            case Action::ReportLabels: {
                engine::GameObject* object = Find(step.name);
                if (object == nullptr) return false;
                for (const engine::Label* label : object->GetComponentsInChildren<engine::Label>(false)) {
                    if (!label->Text().empty()) outcome.seen.push_back(label->Text());
                }
                return true;
            }
        }
        return false;
    }

    void Finish(const pvpdriver::DriverStep& step, double elapsed, StepOutcome outcome, bool ok) {
        outcome.ok = ok;
        outcome.seconds = elapsed;
        logging::Logger::Instance().Info("pvpdriver: step " + std::to_string(m_outcomes.size() + 1) + " " +
                                         std::string(pvpdriver::ActionName(step.action)) + " " + step.name +
                                         (ok ? ": done" : ": FAILED " + outcome.detail));
        m_failed = m_failed || !ok;
        m_outcomes.push_back(std::move(outcome));
        m_stepStart.reset();
    }

    engine::Engine& m_engine;
    std::vector<pvpdriver::DriverStep> m_steps;
    double m_stepTimeout;
    std::vector<StepOutcome> m_outcomes;
    std::optional<Clock::time_point> m_stepStart;
    bool m_failed = false;
};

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
    std::optional<std::vector<pvpdriver::DriverStep>> steps = pvpdriver::ReadDriverScript(*scriptText, error);
    if (!steps) {
        std::fprintf(stderr, "karvo-pvpdriver: %s: %s\n", options->script.c_str(), error.c_str());
        return k_exitBadArguments;
    }
    platform::Settings defaults;
    defaults.applicationVersion = "1.0.0";
    defaults.applicationId = "com.karvo.client";
    defaults.dataFolder = "karvo-pvpdriver-data";
    platform::SettingsResult read = platform::Settings::FromCommandLine(options->settingArguments, defaults);
    if (!read.Ok()) {
        std::fprintf(stderr, "karvo-pvpdriver: %s\n", read.error.c_str());
        PrintUsage();
        return k_exitBadArguments;
    }
    platform::Settings settings = std::move(read.settings);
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

    std::string report;
    bool failed = false;
    {
        engine::Engine engine;
        engine::Screen::Of(engine).SetResolution(k_screenWidth, k_screenHeight);
        shell::GamePlatform platform = shell::GamePlatform::Desktop(engine, settings);
        shell::GameApp app(engine, settings, std::move(platform));
        ScriptRunner runner(engine, std::move(*steps), options->stepTimeout);
        app.Start();
        const Clock::time_point start = Clock::now();
        Clock::time_point last = start;
        Clock::time_point next = start;
        while (!runner.Finished()) {
            const Clock::time_point now = Clock::now();
            if (std::chrono::duration<double>(now - start).count() > options->timeout) {
                runner.Abandon("the run's " + std::to_string(options->timeout) + " s are up", now);
                break;
            }
            if (app.QuitRequested()) {
                runner.Abandon("the game quit", now);
                break;
            }
            const int rate = engine.Clock().TargetFrameRate();
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / (rate > 0 ? rate : 60)));
            std::this_thread::sleep_until(next);
            const Clock::time_point frame = Clock::now();
            if (frame - next > std::chrono::milliseconds(250)) next = frame;  // after a stall, no catching up
            engine.Tick(std::chrono::duration<float>(frame - last).count());
            last = frame;
            runner.Update(Clock::now());
        }
        report = runner.Report();
        failed = runner.Failed();
    }
    if (const files::FileWriteResult written = files::AtomicFile::Write(options->report, report); !written.Ok()) {
        std::fprintf(stderr, "karvo-pvpdriver: cannot write the report: %s\n", written.message.c_str());
        return k_exitBadArguments;
    }
    return failed ? k_exitStepFailed : 0;
}
