#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "DriverReport.h"
#include "DriverScript.h"
#include "battle/rules/GameSnapshot.h"
#include "data/ProfileData.h"
#include "devbackend/TestBackend.h"
#include "platform/ScopedTempFolder.h"
#include "pvpdriver/DriverProcess.h"
#include "support/GameRun.h"
#include "json/Json.h"

namespace pvpdriver {
namespace {

TEST(DriverScript, RefusesWhatNoStepCanRun) {
    struct Row {
        const char* name;
        const char* text;
        const char* error;  // a part of the message; empty: accepted
    };
    const Row rows[] = {
        {"every action", R"({"steps":[{"action":"waitScene","name":"WorldMap","timeout":90},
            {"action":"waitObject","name":"A/B"},{"action":"press","name":"BTN_JoinPVP"},
            {"action":"type","name":"INP_Nickname","text":""},{"action":"wait","seconds":0.5},
            {"action":"reportLabels","name":"EndPVP"},{"action":"playMatch","timeout":400},
            {"action":"reportSnapshot"}]})",
         ""},
        {"no object", "[]", "no {\"steps\""},
        {"not JSON", "steps:", "no {\"steps\""},
        {"an unknown action", R"({"steps":[{"action":"fly","name":"x"}]})", "step 1: unknown action \"fly\""},
        {"a press without a name", R"({"steps":[{"action":"wait","seconds":1},{"action":"press"}]})",
         "step 2: press needs a \"name\""},
        {"a type without text", R"({"steps":[{"action":"type","name":"INP"}]})", "type needs a \"text\""},
        {"a wait without seconds", R"({"steps":[{"action":"wait"}]})", "wait needs \"seconds\""},
        {"a negative wait", R"({"steps":[{"action":"wait","seconds":-1}]})", "wait needs \"seconds\""},
        {"an endless time-out", R"({"steps":[{"action":"press","name":"B","timeout":1e300}]})", "\"timeout\" must be"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        const std::optional<std::vector<DriverStep>> steps = ReadDriverScript(row.text, error);
        if (std::string(row.error).empty()) {
            ASSERT_TRUE(steps) << error;
            ASSERT_EQ(steps->size(), 8u);
            EXPECT_EQ((*steps)[0].timeout, 90.0);
            EXPECT_EQ((*steps)[1].name, "A/B");
            EXPECT_EQ((*steps)[4].seconds, 0.5);
        } else {
            EXPECT_FALSE(steps);
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
        }
    }
}

#ifdef KARVO_PVPDRIVER

// What the passed step of `action` (the nth of them) saw; none when there is none.
const std::vector<std::string>* Seen(const DriverReport& report, const std::string& action, std::size_t nth = 0) {
    for (const StepReport& step : report.steps) {
        if (step.action == action && step.ok && nth-- == 0) return &step.seen;
    }
    return nullptr;
}

// One driver run: how it ended, its report and its output.
struct DriverRun {
    pvpdriver_test::Exit exit;
    std::optional<DriverReport> report;
    std::string log;
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The fixtures with a turn clock of `seconds`, copied under `folder`.
std::filesystem::path FixturesWithTurnClock(const std::filesystem::path& folder, int seconds) {
    const std::filesystem::path fixtures = folder / "fixtures";
    std::filesystem::copy(KARVO_FIXTURES_DIR, fixtures, std::filesystem::copy_options::recursive);
    const std::filesystem::path props = fixtures / "tables" / "props.json";
    std::string text = ReadText(props);
    const std::string key = R"("k_pvpSecondsPerTurn": {"Value": 25.0, "Pollo": 25.0})";
    const std::size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << "the fixture tables' turn clock has moved";
    if (at != std::string::npos) {
        const std::string clock = std::to_string(seconds) + ".0";
        text.replace(at, key.size(), R"("k_pvpSecondsPerTurn": {"Value": )" + clock + R"(, "Pollo": )" + clock + "}");
    }
    std::ofstream(props, std::ios::binary | std::ios::trunc) << text;
    return fixtures;
}

class PvpDriverRun : public testing::Test {
protected:
    // `turnSeconds`: a turn clock of its own for the backend's tables.
    explicit PvpDriverRun(std::optional<int> turnSeconds = std::nullopt)
        : m_backend(devbackend::DevBackendOptions(turnSeconds ? FixturesWithTurnClock(m_folder.Path(), *turnSeconds)
                                                              : std::filesystem::path(KARVO_FIXTURES_DIR))) {
        EXPECT_TRUE(support::FinishEveryTutorial(m_backend));
    }

    // Runs the driver on `script` from a fresh data folder of its own, `name`, within
    // `seconds` of its own and a little more for the test.
    DriverRun Drive(const std::string& script, const std::string& name = "client", int seconds = 200) {
        const std::filesystem::path folder = m_folder.Path() / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "script.json") << script;
        DriverRun run;
        run.exit = pvpdriver_test::RunBounded(KARVO_PVPDRIVER,
                                              {"--script", (folder / "script.json").string(), "--report",
                                               (folder / "report.json").string(), "--timeout", std::to_string(seconds),
                                               "--gateway", m_backend.BaseUrl(), "--allow-loopback-http",
                                               "--data-folder", (folder / "data").string()},
                                              (folder / "driver.log").string(), std::chrono::seconds(seconds + 40));
        run.log = ReadText(folder / "driver.log");
        DriverReport report;
        if (json::Read(ReadText(folder / "report.json"), report)) run.report = std::move(report);
        return run;
    }

    // The profile the backend holds for the account of `email`.
    std::optional<data::ProfileData> ProfileOf(const std::string& email) {
        for (const devbackend::Account& account : m_backend.Accounts().Accounts()) {
            if (account.email == email) return m_backend.Profiles().Get(account.userId);
        }
        return std::nullopt;
    }

    // Before the backend, which may serve fixtures copied into it.
    platform::ScopedTempFolder m_folder;
    devbackend::TestBackend m_backend;
};

// The lockstep run's conditions: a turn clock long enough for a slow (sanitised,
// shared) machine to play a turn's moves and their animations on both clients. The
// clients never wait for it, so only a turn the clock ends takes it whole; that turn
// ends on the backend while a rival's moves may still wait to be replayed, and the
// client then repairs the turn from the backend's snapshot behind a resync notice.
class TwoClientRun : public PvpDriverRun {
protected:
    static constexpr int k_turnSeconds = 300;
    TwoClientRun() : PvpDriverRun(k_turnSeconds) {}
};

TEST_F(PvpDriverRun, AFreshClientReachesTheWorldMapAndPressesAButton) {
    const DriverRun run = Drive(R"({"steps":[
        {"action":"waitScene","name":"WorldMap","timeout":150},
        {"action":"press","name":"BTN_Claim"},
        {"action":"press","name":"BTN_Back"},
        {"action":"press","name":"SquadScreen"},
        {"action":"waitScene","name":"SquadScreen"}]})");
    ASSERT_FALSE(run.exit.timedOut) << run.log;
    EXPECT_EQ(run.exit.status, 0) << run.log;
    const std::optional<DriverReport>& report = run.report;
    ASSERT_TRUE(report) << run.log;
    EXPECT_TRUE(report->ok);
    // Only the tab's press through the touch feed switches the scene.
    EXPECT_EQ(report->activeScene, "SquadScreen");
    ASSERT_EQ(report->steps.size(), 5u);
    for (const StepReport& step : report->steps) EXPECT_TRUE(step.ok) << step.action << " " << step.detail;
}

TEST_F(PvpDriverRun, AStepThatCannotHappenFailsWithinItsTimeOut) {
    const DriverRun run = Drive(R"({"steps":[
        {"action":"waitScene","name":"WorldMap","timeout":150},
        {"action":"press","name":"BTN_NoSuchButton","timeout":1},
        {"action":"wait","seconds":1}]})");
    ASSERT_FALSE(run.exit.timedOut) << run.log;
    EXPECT_EQ(run.exit.status, 1) << run.log;
    const std::optional<DriverReport>& report = run.report;
    ASSERT_TRUE(report) << run.log;
    EXPECT_FALSE(report->ok);
    ASSERT_EQ(report->steps.size(), 2u) << "the run stops at the failed step";
    EXPECT_TRUE(report->steps[0].ok);
    EXPECT_FALSE(report->steps[1].ok);
    EXPECT_NE(report->steps[1].detail.find("timed out"), std::string::npos);
}

// A client through start-up, nickname and avatar (the panel stays until its back
// button closes it once the reply has come), join, and a match it plays by touches
// on the cells the shared bot picks, then its result screen (before and after the
// trophies' flight), its last snapshot, and back in the lobby the league panel.
std::string TwoClientScript(const std::string& nickname) {
    return R"({"steps":[
        {"action":"waitScene","name":"WorldMap","timeout":150},
        {"action":"press","name":"BTN_Claim"},
        {"action":"press","name":"BTN_Back"},
        {"action":"press","name":"Battle"},
        {"action":"waitObject","name":"CNT_SetNicknameAvatar","timeout":30},
        {"action":"type","name":"INP_Nickname","text":")" +
           nickname + R"("},
        {"action":"press","name":"BTN_Select"},
        {"action":"press","name":"BTN_AvatarSubmit"},
        {"action":"wait","seconds":3},
        {"action":"press","name":"BTN_AvatarBack"},
        {"action":"press","name":"BTN_JoinPVP","timeout":30},
        {"action":"waitScene","name":"Game","timeout":60},
        {"action":"playMatch","timeout":600},
        {"action":"reportSnapshot"},
        {"action":"reportLabels","name":"EndPVP"},
        {"action":"wait","seconds":4},
        {"action":"reportLabels","name":"EndPVP"},
        {"action":"press","name":"EndPVP/BTN_Close","timeout":30},
        {"action":"waitScene","name":"Battle","timeout":60},
        {"action":"wait","seconds":1},
        {"action":"reportLabels","name":"LeagueController"}]})";
}

// The lines of a client's log that tell how its state and the server's came apart,
// with its steps around them; the whole log is too long to be read in full.
std::string SyncLines(const std::string& log) {
    std::istringstream lines(log);
    std::string excerpt;
    for (std::string line; std::getline(lines, line);) {
        for (const char* mark : {"Missmatch", "doesn't match", "GameController", "pvpdriver: step"}) {
            if (line.find(mark) != std::string::npos) {
                excerpt += line + "\n";
                break;
            }
        }
    }
    return excerpt;
}

bool HasText(const std::vector<std::string>* seen, const std::string& text) {
    return seen != nullptr && std::find(seen->begin(), seen->end(), text) != seen->end();
}

bool HasPrefix(const std::vector<std::string>* seen, const std::string& prefix) {
    return seen != nullptr &&
           std::any_of(seen->begin(), seen->end(), [&](const std::string& text) { return text.rfind(prefix, 0) == 0; });
}

// Two game clients, one process each, from fresh data folders, against one backend on
// loopback: both past the PvP level with every tutorial finished and a squad of one
// creature (so the match is decided in a few turns), neither named yet.
TEST_F(TwoClientRun, TwoClientsPlayAMatchAgainstEachOtherToItsEnd) {
    std::optional<data::ProfileData> start = m_backend.ProfileCommands().DefaultProfile();
    ASSERT_TRUE(start && start->Squads);
    start->XP = 1230;  // level 6, the PvP level of the fixture tables
    for (auto& [number, slots] : *start->Squads) {
        bool first = true;
        for (auto& [slot, species] : slots) {
            if (!first) species = "empty";
            first = false;
        }
    }
    const int trophiesBefore = start->Trophies;
    const int multiplierBefore = start->TrophiesMultiplier;
    m_backend.ProfileCommands().SetDefaultProfile(*start);

    std::array<DriverRun, 2> runs;
    {
        std::thread a([&] { runs[0] = Drive(TwoClientScript("Quill"), "a", 800); });
        std::thread b([&] { runs[1] = Drive(TwoClientScript("Rook"), "b", 800); });
        a.join();
        b.join();
    }
    for (const DriverRun& run : runs) {
        if (!run.report || !run.report->ok) ADD_FAILURE() << "a client failed:\n" << run.log;
    }
    int winners = 0;
    for (const DriverRun& run : runs) {
        SCOPED_TRACE(run.report ? run.report->email : "no report");
        // What the client logged, when one of its checks below fails.
        struct LogOnFailure {
            const DriverRun& run;
            bool failedBefore = testing::Test::HasFailure();
            ~LogOnFailure() {
                if (!failedBefore && testing::Test::HasFailure() && run.report && run.report->ok) {
                    ADD_FAILURE() << "the client's log:\n" << run.log;
                }
            }
        } logOnFailure{run};
        ASSERT_FALSE(run.exit.timedOut);
        ASSERT_TRUE(run.report);
        const DriverReport& report = *run.report;
        for (const StepReport& step : report.steps) {
            EXPECT_TRUE(step.ok) << step.action << " " << step.name << ": " << step.detail;
        }
        ASSERT_EQ(run.exit.status, 0);
        EXPECT_EQ(report.activeScene, "Battle");
        EXPECT_EQ(report.resyncNotices, 0) << SyncLines(run.log);

        const std::optional<data::ProfileData> after = ProfileOf(report.email);
        ASSERT_TRUE(after);
        const bool won = after->Trophies > trophiesBefore;
        winners += won ? 1 : 0;
        EXPECT_EQ(after->Trophies, won ? trophiesBefore + 25 * multiplierBefore : trophiesBefore - 25);
        const auto shown = [&](std::size_t nth) {
            const std::vector<std::string>* seen = Seen(report, "reportLabels", nth);
            return seen != nullptr ? testing::PrintToString(*seen) : std::string("nothing");
        };
        const std::string change = won ? "+" + std::to_string(25 * multiplierBefore) : "-25";
        EXPECT_TRUE(HasText(Seen(report, "reportLabels", 0), change)) << shown(0);
        // The result screen's bar and the lobby's league panel hold the server's count.
        const std::string trophies = std::to_string(after->Trophies) + " / ";
        EXPECT_TRUE(HasPrefix(Seen(report, "reportLabels", 1), trophies)) << shown(1);
        EXPECT_TRUE(HasPrefix(Seen(report, "reportLabels", 2), trophies)) << shown(2);

        const std::optional<battle::GameSnapshot> last = m_backend.Pvp().LastSnapshotOf(report.email);
        ASSERT_TRUE(last);
        const std::vector<std::string>* snapshot = Seen(report, "reportSnapshot");
        ASSERT_TRUE(snapshot != nullptr && snapshot->size() == 1u);
        EXPECT_EQ(snapshot->front(), json::Write(*last));
    }
    EXPECT_EQ(winners, 1);
}

#endif

}  // namespace
}  // namespace pvpdriver
