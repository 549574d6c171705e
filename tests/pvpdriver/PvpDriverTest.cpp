#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "DriverScript.h"
#include "devbackend/TestBackend.h"
#include "json/Json.h"
#include "platform/ScopedTempFolder.h"
#include "pvpdriver/DriverProcess.h"
#include "support/GameRun.h"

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
            {"action":"reportLabels","name":"EndPVP"}]})", ""},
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
            ASSERT_EQ(steps->size(), 6u);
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

struct StepReport {
    std::string action;
    std::string name;
    bool ok = false;
    std::string detail;
    std::vector<std::string> seen;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("action", &StepReport::action), json::Member("name", &StepReport::name),
                          json::Member("ok", &StepReport::ok), json::Member("detail", &StepReport::detail),
                          json::Member("seen", &StepReport::seen)};
    }
};

struct DriverReport {
    bool ok = false;
    std::string activeScene;
    std::vector<StepReport> steps;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("ok", &DriverReport::ok), json::Member("activeScene", &DriverReport::activeScene),
                          json::Member("steps", &DriverReport::steps)};
    }
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class PvpDriverRun : public testing::Test {
protected:
    PvpDriverRun() { EXPECT_TRUE(support::FinishEveryTutorial(m_backend)); }

    // Runs the driver on `script` from a fresh data folder; the report, or none.
    std::optional<DriverReport> Drive(const std::string& script, pvpdriver_test::Exit& exit) {
        const std::filesystem::path folder = m_folder.Path();
        std::ofstream(folder / "script.json") << script;
        exit = pvpdriver_test::RunBounded(KARVO_PVPDRIVER,
                                          {"--script", (folder / "script.json").string(), "--report",
                                           (folder / "report.json").string(), "--timeout", "200", "--gateway",
                                           m_backend.BaseUrl(), "--allow-loopback-http", "--data-folder",
                                           (folder / "data").string()},
                                          (folder / "driver.log").string(), std::chrono::seconds(240));
        m_log = ReadText(folder / "driver.log");
        DriverReport report;
        if (!json::Read(ReadText(folder / "report.json"), report)) return std::nullopt;
        return report;
    }

    devbackend::TestBackend m_backend;
    platform::ScopedTempFolder m_folder;
    std::string m_log;
};

TEST_F(PvpDriverRun, AFreshClientReachesTheWorldMapAndPressesAButton) {
    pvpdriver_test::Exit exit;
    const std::optional<DriverReport> report = Drive(R"({"steps":[
        {"action":"waitScene","name":"WorldMap","timeout":150},
        {"action":"press","name":"BTN_Claim"},
        {"action":"press","name":"BTN_Back"},
        {"action":"press","name":"SquadScreen"},
        {"action":"waitScene","name":"SquadScreen"}]})", exit);
    ASSERT_FALSE(exit.timedOut) << m_log;
    EXPECT_EQ(exit.status, 0) << m_log;
    ASSERT_TRUE(report) << m_log;
    EXPECT_TRUE(report->ok);
    // Only the tab's press through the touch feed switches the scene.
    EXPECT_EQ(report->activeScene, "SquadScreen");
    ASSERT_EQ(report->steps.size(), 5u);
    for (const StepReport& step : report->steps) EXPECT_TRUE(step.ok) << step.action << " " << step.detail;
}

TEST_F(PvpDriverRun, AStepThatCannotHappenFailsWithinItsTimeOut) {
    pvpdriver_test::Exit exit;
    const std::optional<DriverReport> report = Drive(R"({"steps":[
        {"action":"waitScene","name":"WorldMap","timeout":150},
        {"action":"press","name":"BTN_NoSuchButton","timeout":1},
        {"action":"wait","seconds":1}]})", exit);
    ASSERT_FALSE(exit.timedOut) << m_log;
    EXPECT_EQ(exit.status, 1) << m_log;
    ASSERT_TRUE(report) << m_log;
    EXPECT_FALSE(report->ok);
    ASSERT_EQ(report->steps.size(), 2u) << "the run stops at the failed step";
    EXPECT_TRUE(report->steps[0].ok);
    EXPECT_FALSE(report->steps[1].ok);
    EXPECT_NE(report->steps[1].detail.find("timed out"), std::string::npos);
}

#endif

}  // namespace
}  // namespace pvpdriver
