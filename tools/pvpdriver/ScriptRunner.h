#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "DriverReport.h"
#include "DriverScript.h"
#include "MatchPlayer.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace pvpdriver {

// Runs a script's steps one after another, one check per frame, and keeps what
// each saw for the report. Every frame it also watches the battle's
// resynchronisation notice, whatever the step.
class ScriptRunner {
public:
    using Clock = std::chrono::steady_clock;

    ScriptRunner(engine::Engine& engine, std::vector<DriverStep> steps, double stepTimeout);

    bool Finished() const { return m_failed || m_outcomes.size() == m_steps.size(); }
    bool Failed() const { return m_failed; }

    // After each frame.
    void Update(Clock::time_point now);
    // Ends the run with the step in progress failed, as when the run's own time is up.
    void Abandon(const std::string& why, Clock::time_point now);

    // The report as JSON: whether every step passed, the scenes, the login's e-mail,
    // how often the resynchronisation notice came up, and each step's outcome.
    std::string Report() const;

private:
    // What a step saw; its action and name are the script's.
    using StepOutcome = StepReport;

    engine::GameObject* Find(const std::string& name) const;
    bool Try(const DriverStep& step, double elapsed, Clock::time_point now, StepOutcome& outcome);
    bool Press(const DriverStep& step, StepOutcome& outcome);
    bool ReportSnapshot(StepOutcome& outcome) const;
    void Finish(const DriverStep& step, double elapsed, StepOutcome outcome, bool ok);
    void WatchResyncNotice();

    engine::Engine& m_engine;
    std::vector<DriverStep> m_steps;
    double m_stepTimeout;
    std::vector<StepOutcome> m_outcomes;
    std::optional<Clock::time_point> m_stepStart;
    std::optional<MatchPlayer> m_match;
    // Why the step in progress has not happened yet, for its time-out.
    std::string m_notYet;
    bool m_failed = false;
    bool m_resyncShown = false;
    int m_resyncNotices = 0;
};

}  // namespace pvpdriver
