/*
 * Tests KarvoBackend and its PropsChecker inside a headless engine: the single instance, the poll
 * for a new tables version, the restart after a long time in the background, and the badge
 * refresh. Time and HTTP answers are scripted, so a test moves the clock, runs frames and then
 * reads requests, log lines, recorded actions or badge values. Much of the state lives in
 * process-wide singletons, which the fixture sets up before adding the components and resets
 * afterwards.
 */
#include "backend/KarvoBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backend/Constants.h"
#include "backend/PropsChecker.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"
#include "platform/testing/MemoryPreferences.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BadgeManager.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/SystemConsoleRedirector.h"

namespace backend {
namespace {

constexpr std::int64_t k_now = 1'712'345'678;
constexpr const char* k_login = "http://127.0.0.1:9";

std::string FixtureTables() {
    std::ifstream in(std::string(KARVO_FIXTURES_DIR) + "/tables/props.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class KarvoBackendTest : public ::testing::Test {
protected:
    KarvoBackendTest() {
        Constants::Clear();
        // These are plain http and ws addresses, so SetBackend accepts them only with the loopback
        // setting. The friends address may be missing.
        EXPECT_TRUE(Constants::SetBackend(
            std::string(R"({"login":")") + k_login +
                R"(","props":"http://127.0.0.1:9","aeon":"http://127.0.0.1:9","pvp":"ws://127.0.0.1:9"})",
            true));
        // The file is read once for all tests, but the tables are loaded for each one because the
        // destructor resets them.
        static const std::string tables = FixtureTables();
        EXPECT_TRUE(data::PropsData::Instance().LoadProps(tables));
        m_harness.SetWallClockUnixSeconds(k_now);
        // This clock counts milliseconds, the harness clock seconds; both are set to the same
        // moment.
        data::PlayerProgressController::Instance().SetDeviceClock([] { return k_now * 1000; });
        shell::BadgeManager::Instance(m_harness.GetEngine(), m_preferences);
        // Keeps only the action names; the other two arguments are ignored.
        shell::AnalyticsHooks::Of(m_harness.GetEngine()).SendAction =
            [this](const std::string& action, const std::string&, const std::string&) { m_actions.push_back(action); };
        shell::SceneTable::Register(m_harness->Scenes());

        engine::GameObject& object = m_harness->CreateObject("KarvoBackend");
        // Both components sit on one object, and the checker with its scripted client is in place
        // before the backend is added, so no request can go to a real client.
        m_checker = &object.AddComponent<PropsChecker>();
        m_checker->SetHttpClient(&m_client);
        m_backend = &object.AddComponent<KarvoBackend>();
        // The first frame lets the new components start before a test looks at them.
        m_harness.RunFrames(1);
    }

    // Without these resets the tables, profile and addresses of one test would be there in the
    // next.
    ~KarvoBackendTest() override {
        data::PropsData::Instance().Reset();
        data::PlayerProgressController::Instance().Reset();
        Constants::Clear();
        shell::SystemConsoleRedirector::ResetForTests();
    }

    // Loads a scene and runs frames until it is active. A failed ASSERT leaves only this helper,
    // so the calling test would continue.
    void Enter(const char* scene) {
        shell::ManageScenes::LoadSceneSingle(scene);
        ASSERT_TRUE(m_harness.RunUntil(
            [&] { return m_harness->Scenes().ActiveScene() && m_harness->Scenes().ActiveScene()->Name() == scene; },
            1.0));
    }

    int Badge(shell::BadgeType type) { return shell::BadgeManager::Find(m_harness.GetEngine())->GetCurrentValue(type); }

    engine::TestHarness m_harness;
    platform::MemoryPreferences m_preferences;
    platform::ScriptedHttpClient m_client;
    PropsChecker* m_checker = nullptr;
    KarvoBackend* m_backend = nullptr;
    std::vector<std::string> m_actions;
};

TEST_F(KarvoBackendTest, TheFirstBackendStaysAndSetsTheFrameRate) {
    EXPECT_EQ(KarvoBackend::Instance(), m_backend);
    EXPECT_EQ(KarvoBackend::propsChecker(), m_checker);
    EXPECT_EQ(m_harness->Clock().TargetFrameRate(), 60);
    // A second backend object must give way: after one frame the instance, and the object found by
    // this name, are still the first.
    engine::GameObject& copy = m_harness->CreateObject("KarvoBackend");
    copy.AddComponent<KarvoBackend>();
    m_harness.RunFrames(1);
    EXPECT_EQ(KarvoBackend::Instance(), m_backend);
    EXPECT_EQ(m_harness->Find("KarvoBackend"), &m_backend->GetGameObject());
}

TEST_F(KarvoBackendTest, TheTablesVersionPoll) {
    data::PropsData::Instance().SetVersion("7");
    m_checker->SetCheckIntervalSeconds(2.f);
    // Longer than the interval of 2 seconds, so a checker that polls without being started would
    // have sent something.
    m_harness.RunFor(3.0);
    EXPECT_TRUE(m_client.Requests().empty()) << "polls only once started";

    m_checker->startChecker();
    // Slightly more than one interval: enough for one poll, too short for two.
    m_harness.RunFor(2.05);
    ASSERT_EQ(m_client.Requests().size(), 1u);
    const platform::HttpRequest& poll = m_client.Requests().front().request;
    EXPECT_EQ(poll.url, std::string(k_login) + "/props-version");
    // The unused fields are sent empty instead of being left out, and the end point is
    // URL-encoded, so "/v1/friends" becomes "%2Fv1%2Ffriends".
    EXPECT_EQ(poll.body, "command=CheckRedisPetitions&arguments=&hash=&ClientProfile=&evnt=&ts=" +
                             std::to_string(k_now) + "&endPoint=%2Fv1%2Ffriends&friendsActive=false");
    EXPECT_TRUE(poll.headers.empty());

    // One poll in flight at a time.
    m_harness.RunFor(2.0);
    EXPECT_EQ(m_client.Requests().size(), 1u);

    struct Row {
        const char* answer;
        bool needRefresh;
        const char* version;
        // The poll's log: the answer indented, then the comparison when it is OK.
        std::vector<std::string> logged;
    };
    // The order matters: the first three answers leave version 7 in place, so the last one still
    // compares 7 with 8. A "KO" answer is not compared at all, even though it names version 9.
    const std::vector<Row> rows = {
        {R"({"result":"OK","propsVersion":"7"})", false, "7",
         {"{\n  \"result\": \"OK\",\n  \"propsVersion\": \"7\"\n}", "CurrentVersion: 7, BackendVersion: 7"}},
        {R"({"result":"KO","propsVersion":"9"})", false, "7", {"{\n  \"result\": \"KO\",\n  \"propsVersion\": \"9\"\n}"}},
        {"not json", false, "7", {"PropsChecker: unreadable version answer (status 200)"}},
        {R"({"result":"OK","propsVersion":"8"})", true, "8",
         {"{\n  \"result\": \"OK\",\n  \"propsVersion\": \"8\"\n}", "CurrentVersion: 7, BackendVersion: 8"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        // Answers the request that is already open; Poll then delivers the answer, so the log
        // capture holds only the lines it causes.
        m_client.Script(platform::ScriptedHttpClient::Reply::Ok(row.answer));
        logging::ScopedLogCapture log;
        m_client.Poll();
        EXPECT_EQ(log.Texts(), row.logged);
        EXPECT_EQ(m_checker->NeedRefresh(), row.needRefresh);
        EXPECT_EQ(data::PropsData::Instance().Version(), std::string(row.version));
        EXPECT_FALSE(m_checker->IsWaitingForResponse());
        // Lets the next poll go out, so that the following row has a request to answer.
        m_harness.RunFor(2.05);
    }
    // The changed version stops the polls until the reload offer clears the flag.
    const std::size_t sent = m_client.Requests().size();
    // One poll was open before the loop and the first three rows each led to another, which makes
    // four. The last row found a new version and sent none.
    EXPECT_EQ(sent, 4u);
    m_harness.RunFor(6.0);
    EXPECT_EQ(m_client.Requests().size(), sent);
    // Clearing the flag is enough to resume; startChecker is not called again.
    m_checker->SetNeedRefresh(false);
    m_harness.RunFor(2.05);
    EXPECT_EQ(m_client.Requests().size(), sent + 1);
}

TEST_F(KarvoBackendTest, ALongBackgroundRestartsAtSplashOutsideTheGame) {
    struct Row {
        const char* scene;
        std::int64_t away;
        bool restarts;
        const char* logged;  // the line about the time away; none in "Game"
    };
    // k_inactivityMaxTime is 600 s in the fixture tables.
    const std::vector<Row> rows = {
        {"WorldMap", 600, true, "Enough time passed to restar the app! 600"},
        {"WorldMap", 599, false, "Not enough time passed to restart the app 599."},
        {"Game", 5000, false, nullptr},
    };
    // Runs on from row to row, so the clock never goes back: the second row starts at k_now + 600.
    std::int64_t now = k_now;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.scene) + " " + std::to_string(row.away));
        Enter(row.scene);
        // The scene starts first: the world map reports the app opening.
        m_harness.RunFrames(1, 0.f);
        // Drops what entering the scene reported, leaving only the actions of the trip to the
        // background.
        m_actions.clear();
        // Frames of no time, so the wall clock reads exactly what is set.
        m_harness.SetWallClockUnixSeconds(now);
        // Losing focus and pausing arrive as two notifications, yet they must count as one trip: a
        // single "app.background" and a single "app.foreground" are expected below.
        m_harness->NotifyApplicationFocus(false);
        m_harness->NotifyApplicationPause(true);
        m_harness.RunFrames(1, 0.f);
        now += row.away;
        m_harness.SetWallClockUnixSeconds(now);
        m_harness->NotifyApplicationFocus(true);
        m_harness->NotifyApplicationPause(false);
        {
            logging::ScopedLogCapture log;
            // The time away is judged in this frame, so the capture around it is enough to see the
            // line.
            m_harness.RunFrames(1, 0.f);
            const std::vector<std::string> texts = log.Texts();
            // This fragment occurs in both messages, the one for a restart and the one against it,
            // so its absence shows that neither was logged.
            const bool timeLine = std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
                return text.find("time passed to rest") != std::string::npos;
            });
            if (row.logged != nullptr) {
                EXPECT_TRUE(log.Contains(row.logged));
            } else {
                EXPECT_FALSE(timeLine);
            }
        }
        // A restart only requests the scene; these frames let "Splash" become active.
        m_harness.RunFrames(3);
        EXPECT_EQ(m_actions, (std::vector<std::string>{"app.background", "app.foreground"}));
        EXPECT_EQ(shell::ManageScenes::IsSceneActived("Splash"), row.restarts);
        // The pending mark must be gone in every row, whether or not a restart took place.
        EXPECT_FALSE(m_backend->ReloadSplashPending());
    }
    // In "Splash" the focus changes are not tracked.
    m_actions.clear();
    Enter("Splash");
    m_harness->NotifyApplicationFocus(false);
    m_harness->NotifyApplicationFocus(true);
    m_harness.RunFrames(2);
    EXPECT_TRUE(m_actions.empty());
}

TEST_F(KarvoBackendTest, BadgesRefreshOnlyInMenuScenesAndSkipWhatTheProfileLacks) {
    auto profile = std::make_shared<data::ProfileData>();
    profile->EssenceCollected.emplace();
    // 60 is enough essence for one fire egg, as the FireEgg badge of 1 below shows.
    profile->EssenceCollected->insert_or_assign("Fire", 60);  // no entry for the other elements
    profile->Nests.emplace();
    data::NestData ready(true);
    ready.hatchingEgg = "A";
    // One second in the past, so the egg counts as hatched.
    ready.HatchTime = k_now - 1;
    profile->Nests->insert_or_assign("RentNest", ready);
    profile->Nests->insert_or_assign("Nest1", data::NestData(true));
    profile->Missions.emplace();
    data::Mission done;
    done.Amount = 1;
    done.Progress = 1;
    // Completed like the other two but already claimed, so the missions badge shows 2 for three
    // completed missions.
    data::Mission claimed = done;
    claimed.Claimed = true;
    profile->Missions->Missions = {done, done, claimed};
    // The test keeps its pointer and edits the same profile further down, expecting the next
    // refresh to see the change without another call here.
    data::PlayerProgressController::Instance().SetProfileData(profile);

    // A scene outside the menu group that stays where it is ("Game" without a match leaves at once).
    Enter("Error");
    // Long enough for a refresh to happen, as the same wait in "WorldMap" shows, so the 0 comes
    // from the scene and not from the timing.
    m_harness.RunFor(1.5);
    EXPECT_EQ(Badge(shell::BadgeType::Missions), 0);

    Enter("WorldMap");
    m_harness.RunFor(1.5);
    EXPECT_EQ(Badge(shell::BadgeType::Missions), 2);
    EXPECT_EQ(Badge(shell::BadgeType::FireEgg), 1);
    EXPECT_EQ(Badge(shell::BadgeType::WaterEgg), 0);
    EXPECT_EQ(Badge(shell::BadgeType::RentNest), 1);
    // One egg ready, and with a free nest the one element that has enough essence.
    EXPECT_EQ(Badge(shell::BadgeType::Hatch), 2);

    // Nothing completed any more: the missions badge keeps its value; a profile
    // without essences or missions is no error.
    profile->Missions.reset();
    profile->EssenceCollected.reset();
    // Fills the free nest with a second ready egg. The hatch badge stays at 2 for another reason:
    // two eggs ready and no element to add, where before it was one of each.
    profile->Nests->insert_or_assign("Nest1", ready);
    m_harness.RunFor(1.5);
    EXPECT_EQ(Badge(shell::BadgeType::Missions), 2);
    EXPECT_EQ(Badge(shell::BadgeType::FireEgg), 0);
    EXPECT_EQ(Badge(shell::BadgeType::Hatch), 2);
    EXPECT_EQ(Badge(shell::BadgeType::Default), 1);
}

}  // namespace
}  // namespace backend
