/*
 * Runs whole start-ups of the game against a test backend and checks where they end: the loaded
 * scenes, the requested paths and the stored login record. The fixture owns the backend and a
 * temporary data folder, so consecutive runs within a test share accounts and files while each run
 * builds its own game. Tests adjust routes, clock or record, step frames until a condition holds,
 * then read the request log. Two parameterised suites cover failing answers and damaged records;
 * the last test builds the app by hand to see which gateway addresses are contacted.
 */
#include "shell/SplashManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/KarvoBackend.h"
#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "backend/WebRequestHelper.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/CreatureTemplates.h"
#include "board/view/BoardTemplates.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "backend/LoginDataStore.h"
#include "devbackend/DevBackend.h"
#include "devbackend/TestBackend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Button.h"
#include "json/DateTime.h"
#include "json/Value.h"
#include "logging/Logger.h"
#include "files/AtomicFile.h"
#include "platform/FileCredentialStore.h"
#include "platform/Preferences.h"
#include "platform/ScopedTempFolder.h"
#include "platform/testing/FixedSystemInfo.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "shell/BackButtonManager.h"
#include "shell/GameApp.h"
#include "shell/InputBlocker.h"
#include "shell/LocKit.h"
#include "shell/ManageScenes.h"
#include "support/GameRun.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"

namespace shell {
namespace {

using devbackend::ServerRequest;
using devbackend::ServerResponse;
using support::GameRun;
using support::LoadedSceneNames;

// Compared as a whole vector, so the order in which LoadedSceneNames lists the scenes matters as
// much as the set.
const std::vector<std::string> k_menuGroup = {"WorldMap", "SquadScreen", "Shop", "Battle", "HatchScreen"};

// The paths the backend saw, without the tracking and push-token routes that
// run beside the start-up.
std::vector<std::string> StartUpPaths(const std::vector<ServerRequest>& log) {
    std::vector<std::string> paths;
    for (const ServerRequest& request : log) {
        if (request.path == "/track-action" || request.path == "/track-notification" ||
            request.path == "/update-token") {
            continue;
        }
        // Order and repeats are kept, so a caller can compare the full sequence as well as look
        // for a single path.
        paths.push_back(request.path);
    }
    return paths;
}

// Tests hold their GameRun as a local, so it is destroyed before the backend and folder it was
// built on.
class StartUpTest : public testing::Test {
protected:
    StartUpTest() {
        // A device clock far behind the backend's keeps the default profile's
        // mission reload times in the future.
        m_backend.ProfileCommands().SetClock([] { return *json::DateTime::FromParts(2026, 6, 1, 12, 0, 0); });
    }

    // The run is started but not waited for; callers step it with RunUntil until the state they
    // need is there.
    std::unique_ptr<GameRun> StartGame() {
        auto run = std::make_unique<GameRun>(m_backend, m_folder.Path());
        run->Start();
        return run;
    }

    // Another start on the same data folder, with a fresh request log; false when it does
    // not reach the world map. `paths` is what it asked for.
    [[nodiscard]] bool StartAgainToWorldMap(std::unique_ptr<GameRun>& run, std::vector<std::string>& paths) {
        m_backend.ClearRequestLog();
        // The new game starts before the assignment would destroy a run still held in the pointer.
        // Callers therefore pass an empty pointer and end the earlier run first, so two games do
        // not share the folder.
        run = StartGame();
        const bool reached = run->RunUntil([&] { return run->ReachedWorldMap(); });
        // Filled in even when the world map was not reached.
        paths = StartUpPaths(m_backend.RequestLog());
        return reached;
    }

    devbackend::TestBackend m_backend;
    platform::ScopedTempFolder m_folder;
};

TEST_F(StartUpTest, AFirstStartReachesTheWorldMapAsAGuestAndASecondStartRefreshesItsToken) {
    {
        // The enclosing block destroys the first game before the second start, which then finds
        // the login record the first one left in the folder.
        auto run = StartGame();
        ASSERT_TRUE(run->RunUntil([&] { return run->ReachedWorldMap(); }));

        const std::vector<ServerRequest> log = m_backend.RequestLog();
        // The full sequence is compared, so an added, missing or reordered request fails here.
        EXPECT_EQ(StartUpPaths(log),
                  (std::vector<std::string>{"/version/1.0.0", "/props-client", "/en.json", "/live-ops/definitions",
                                            "/guest", "/login", "/enqueued-command", "/community"}));
        for (const ServerRequest& request : log) {
            if (request.path != "/enqueued-command") continue;
            // The queue field carries JSON as text, so it has to be parsed again before its
            // commands can be checked.
            const std::string* queue = request.Field("queue");
            ASSERT_NE(queue, nullptr);
            json::Value commands;
            ASSERT_TRUE(json::Read(*queue, commands));
            // Stops the test on any other size, because the lines below index element 0.
            ASSERT_EQ(commands.Size(), 1u);
            EXPECT_EQ(commands[0]["command"].Text(), "FillDefaultProfile");
            EXPECT_EQ(commands[0]["arguments"].Text(), "\"\"");
            EXPECT_EQ(commands[0]["hash"].Text(), "");
            EXPECT_EQ(commands[0]["endPoint"].Text(), "/v1/command");
        }

        // A skipped, repeated or reordered progress value fails the comparison, not just a wrong
        // final one.
        EXPECT_EQ(run->splashProgress, (std::vector<float>{0.1f, 0.33f, 0.66f, 0.8f, 0.9f, 0.95f, 0.98f, 1.f}));
        EXPECT_EQ(LoadedSceneNames(run->harness.GetEngine()), k_menuGroup);
        // The five scenes are loaded side by side; what sets WorldMap apart is that its first root
        // object is active while the other four have theirs inactive.
        for (engine::Scene* scene : run->harness->Scenes().LoadedScenes()) {
            ASSERT_FALSE(scene->RootObjects().empty());
            EXPECT_EQ(scene->RootObjects().front()->ActiveSelf(), scene->Name() == "WorldMap") << scene->Name();
        }
        // The battle scene builds its board and creatures from what start-up registered.
        for (const char* path : {board::BoardTemplates::k_boardPath, board::BoardTemplates::k_orbPath,
                                 board::BoardTemplates::k_orbGlowPath, board::BoardTemplates::k_referenceVaultPath,
                                 battle::CreatureTemplates::k_ultimatesParentPath,
                                 battle::BattleTemplates::k_floatingTextPath}) {
            EXPECT_TRUE(run->harness->Resources().Contains(path)) << path;
        }
        bool worldMapTracked = false;
        // Reads the raw log because StartUpPaths filters out the tracking route looked for here.
        for (const ServerRequest& request : m_backend.RequestLog()) {
            const std::string* action = request.Field("action");
            worldMapTracked |= request.path == "/track-action" && action && *action == "section.worldmap.open";
        }
        EXPECT_TRUE(worldMapTracked);
        EXPECT_TRUE(run->app->Preferences().HasKey(SplashManager::k_firstTimeLoginKey));
        // The first start cancels once; the second start at the end of this test expects 0 such
        // calls.
        EXPECT_EQ(run->notifications->CancelAllCalls(), 1);
        EXPECT_FALSE(run->notifications->Scheduled().empty());
        ASSERT_EQ(run->engagement->users.size(), 1u);

        const backend::LoginData record = run->app->LoginStore().Load();
        EXPECT_EQ(record.LoggedType, backend::LoggedType::AsGuest);
        // A record without an email yields a question mark, so the gap shows up as a mismatch
        // instead of an empty optional being read.
        EXPECT_EQ(run->engagement->users.front(), record.Email.value_or("?"));
    }

    std::unique_ptr<GameRun> second;
    std::vector<std::string> paths;
    ASSERT_TRUE(StartAgainToWorldMap(second, paths));
    // A token refresh without a /guest request shows that the second start reused the stored
    // account instead of creating another guest.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/login-refresh-token"), paths.end());
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "/guest"), paths.end());
    EXPECT_EQ(second->notifications->CancelAllCalls(), 0);
}

TEST_F(StartUpTest, ASecondLoadOfSplashKeepsOneOfEachLastingService) {
    auto run = StartGame();
    ASSERT_TRUE(run->RunUntil([&] { return run->ReachedWorldMap(); }));
    // As the "Error" scene's retry and a long stay in the background do.
    (void)ManageScenes::LoadSceneSingle("Splash");
    // Waiting for Splash first makes the next wait cover the new start-up, not the world map that
    // was already reached before the reload.
    ASSERT_TRUE(run->RunUntil([&] { return run->IsLoaded("Splash"); }));
    ASSERT_TRUE(run->RunUntil([&] { return run->ReachedWorldMap(); }));
    engine::Engine& engine = run->harness.GetEngine();
    // These services outlast the scene change, so a second Splash that added its own would bring
    // the count to 2.
    EXPECT_EQ(engine.FindObjectsOfType<backend::WebRequestHelper>(true).size(), 1u);
    EXPECT_EQ(engine.FindObjectsOfType<backend::KarvoBackend>(true).size(), 1u);
    EXPECT_EQ(engine.FindObjectsOfType<InputBlocker>(true).size(), 1u);
    EXPECT_EQ(engine.FindObjectsOfType<BackButtonManager>(true).size(), 1u);
    EXPECT_EQ(engine.FindObjectsOfType<tutorial::TutorialManager>(true).size(), 1u);
}

// One backend override per row, and where the start-up must end.
struct FailureRow {
    // Becomes the suffix of the test name, so it must be unique in the suite and consist of
    // letters, digits or underscores.
    const char* name;
    // Called on the backend before the game starts, so the first request already meets the
    // scripted route.
    std::function<void(devbackend::DevBackend&)> override;
    const char* endScene;
    // A path that must never be asked for.
    const char* neverAsked = nullptr;
};

// Gives the same 500 whatever the request holds, so one function serves several routes.
ServerResponse Fails(const ServerRequest&) { return ServerResponse::Error(500, "scripted failure"); }

class StartUpFailureTest : public StartUpTest, public testing::WithParamInterface<FailureRow> {};

TEST_P(StartUpFailureTest, EndsWhereThePlayerMustLand) {
    const FailureRow& row = GetParam();
    row.override(m_backend);
    auto run = StartGame();
    // A loaded scene is not enough, as a switch may still be running. WorldMap rows also need
    // ReachedWorldMap, because that scene is loaded as one of a group.
    ASSERT_TRUE(run->RunUntil([&] {
        return run->IsLoaded(row.endScene) && !ManageScenes::IsSwitching() &&
               (std::string(row.endScene) != "WorldMap" || run->ReachedWorldMap());
    })) << "loaded: " << testing::PrintToString(LoadedSceneNames(run->harness.GetEngine()));
    // Rows that leave neverAsked null check the end scene alone.
    if (row.neverAsked != nullptr) {
        const std::vector<std::string> paths = StartUpPaths(m_backend.RequestLog());
        EXPECT_EQ(std::find(paths.begin(), paths.end(), row.neverAsked), paths.end());
    }
}

// An unusable gateway answer ends in Update, while failed tables, texts, commands or community end
// in Error. LiveOpsFail is the exception: the start-up carries on to WorldMap without the
// definitions. The command row fails the route on each call, so a resend meets the same 500 and
// /community is not requested.
INSTANTIATE_TEST_SUITE_P(
    Rows, StartUpFailureTest,
    testing::Values(
        FailureRow{"GatewayKO",
                   [](devbackend::DevBackend& b) {
                       b.Routes().Add("GET", "/version/{version}",
                                      [](const ServerRequest&) { return ServerResponse::Text("KO"); });
                   },
                   "Update", "/props-client"},
        FailureRow{"GatewayWithoutPvp",
                   [](devbackend::DevBackend& b) {
                       // The address is captured by value because the handler outlives this
                       // function's local. An answer with just the login, props and aeon addresses
                       // is turned down like KO, before the tables are requested.
                       const std::string base = b.BaseUrl();
                       b.Routes().Add("GET", "/version/{version}", [base](const ServerRequest&) {
                           return ServerResponse::Json(R"({"login":")" + base + R"(","props":")" + base +
                                                       R"(","aeon":")" + base + R"("})");
                       });
                   },
                   "Update", "/props-client"},
        FailureRow{"TablesFail", [](devbackend::DevBackend& b) { b.Routes().Add("GET", "/props-client", &Fails); },
                   "Error"},
        FailureRow{"TablesUnreadable",
                   [](devbackend::DevBackend& b) {
                       // The reply is well-formed JSON with a successful transfer, so this row
                       // fails on the table content itself, and the start-up stops before it asks
                       // for texts.
                       b.Routes().Add("GET", "/props-client",
                                      [](const ServerRequest&) { return ServerResponse::Json(R"({"Aliens":[]})"); });
                   },
                   "Error", "/en.json"},
        FailureRow{"TextsFail", [](devbackend::DevBackend& b) { b.Routes().Add("GET", "/{lang}.json", &Fails); },
                   "Error"},
        FailureRow{"CommunityFails", [](devbackend::DevBackend& b) { b.Routes().Add("GET", "/community", &Fails); },
                   "Error"},
        FailureRow{"CommandAndResendFail",
                   [](devbackend::DevBackend& b) { b.Routes().Add("POST", "/enqueued-command", &Fails); }, "Error",
                   "/community"},
        FailureRow{"LiveOpsFail",
                   [](devbackend::DevBackend& b) { b.Routes().Add("GET", "/live-ops/definitions", &Fails); },
                   "WorldMap"}),
    [](const testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

TEST_F(StartUpTest, AFailedRefreshLoginOffersRetryAndLoginAndRetryStartsAgainAtTheGateway) {
    {
        // This complete first run leaves a login record behind; without it the next start would
        // ask for a guest and not meet the refresh failure.
        auto first = StartGame();
        ASSERT_TRUE(first->RunUntil([&] { return first->ReachedWorldMap(); }));
    }
    m_backend.Login().SetRefreshFailure(401);
    m_backend.ClearRequestLog();
    auto run = StartGame();
    SplashManager* splash = nullptr;
    ASSERT_TRUE(run->RunUntil([&] {
        // Looked up again on each check, since the manager may not exist in the early frames and
        // its retry button becomes active only after the login has failed.
        splash = run->harness->FindObjectOfType<SplashManager>();
        return splash != nullptr && splash->m_retryButton && splash->m_retryButton->GetGameObject().ActiveSelf();
    }));
    EXPECT_TRUE(splash->m_loginButton->GetGameObject().ActiveSelf());
    EXPECT_FALSE(run->IsLoaded("WorldMap"));

    // The backend must accept the refresh again before the button is pressed, or the retry would
    // run into the same 401.
    m_backend.Login().ResetRefresh();
    // Cleared so that the first path in the log belongs to the retry, not to the failed start.
    m_backend.ClearRequestLog();
    splash->m_retryButton->Press();
    ASSERT_TRUE(run->RunUntil([&] { return run->ReachedWorldMap(); }));
    const std::vector<std::string> paths = StartUpPaths(m_backend.RequestLog());
    ASSERT_FALSE(paths.empty());
    // The retry repeats the start-up from the version request instead of resuming at the login
    // step.
    EXPECT_EQ(paths.front(), "/version/1.0.0");
}

TEST_F(StartUpTest, APastMissionReloadTimeAsksForNewMissionsOnce) {
    // The backend's clock far behind the device's: the default profile's reload times have passed.
    m_backend.ProfileCommands().SetClock([] { return *json::DateTime::FromParts(2020, 1, 1, 0, 0, 0); });
    auto run = StartGame();
    ASSERT_TRUE(run->RunUntil([&] { return run->ReachedWorldMap(); }));
    int missionCommands = 0;
    // Commands are counted across requests and inside each queue: two in one request and one in
    // each of two requests both give 2, and both would fail the check for 1.
    for (const ServerRequest& request : m_backend.RequestLog()) {
        const std::string* queue = request.Field("queue");
        // Most routes carry no queue, and Field gives null for them.
        if (queue == nullptr) continue;
        json::Value commands;
        ASSERT_TRUE(json::Read(*queue, commands));
        for (std::size_t i = 0; i < commands.Size(); ++i) {
            if (commands[i]["command"].Text() != "GetNewMissions") continue;
            ++missionCommands;
            EXPECT_EQ(commands[i]["arguments"].Text(), "false");
        }
    }
    EXPECT_EQ(missionCommands, 1);
}

TEST_F(StartUpTest, APendingSequentialTutorialKeepsTheWorldMapClosed) {
    // Built by hand instead of through StartGame, because the hook has to be set between
    // construction and Start.
    auto run = std::make_unique<GameRun>(m_backend, m_folder.Path());
    run->onSplashLoaded = [](engine::Scene& scene) {
        auto* director = scene.GetEngine().FindObjectOfType<tutorial::TutorialManager>();
        // A failed ASSERT inside the hook leaves the lambda, not the test, so it protects the use
        // of director below but does not end the run.
        ASSERT_NE(director, nullptr);
        engine::GameObject& object = scene.CreateObject("Tutorial_StartCombat");
        director->m_tutorials.emplace_back(&object.AddComponent<tutorial::Tutorial>());
    };
    run->Start();
    // The mail list is the last request before the tutorial step.
    ASSERT_TRUE(run->RunUntil([&] {
        const std::vector<std::string> paths = StartUpPaths(m_backend.RequestLog());
        return std::find(paths.begin(), paths.end(), "/community") != paths.end();
    }));
    // There is no event to wait for when something must not happen, so the start-up gets 30 more
    // frames in which it could wrongly go on.
    for (int frame = 0; frame < 30; ++frame) run->harness.Step();
    EXPECT_FALSE(run->IsLoaded("WorldMap"));
    EXPECT_TRUE(run->IsLoaded("Splash"));
}

// With every tutorial finished, as the end-to-end runs start, the director drops even a
// pending sequential tutorial and the start-up goes on to the world map.
TEST_F(StartUpTest, AProfileWithEveryTutorialFinishedDropsAPendingTutorialAndReachesTheWorldMap) {
    ASSERT_TRUE(support::FinishEveryTutorial(m_backend));
    auto run = std::make_unique<GameRun>(m_backend, m_folder.Path());
    // Kept outside the hook so the test can look at the tutorial after the start-up; a Ref tests
    // false once its component is gone, which a raw pointer could not tell.
    engine::Ref<tutorial::Tutorial> pending;
    run->onSplashLoaded = [&pending](engine::Scene& scene) {
        auto* director = scene.GetEngine().FindObjectOfType<tutorial::TutorialManager>();
        ASSERT_NE(director, nullptr);
        engine::GameObject& object = scene.CreateObject("Tutorial_StartCombat");
        pending = engine::Ref<tutorial::Tutorial>(&object.AddComponent<tutorial::Tutorial>());
        // The director receives a Ref to the same component, so dropping the tutorial there is
        // visible through pending.
        director->m_tutorials.emplace_back(pending);
    };
    run->Start();
    ASSERT_TRUE(run->RunUntil([&] { return run->ReachedWorldMap(); }));
    EXPECT_FALSE(pending);
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->AllNewTutorialsFinished);
}

// The language a player chose is stored in the login record; the next start-up asks the
// backend for that text table and plays in it.
TEST_F(StartUpTest, ASelectedLanguageFetchesItsTextTableAtTheNextStart) {
    {
        auto first = StartGame();
        ASSERT_TRUE(first->RunUntil([&] { return first->ReachedWorldMap(); }));
        // The whole record is loaded, changed in one field and saved back, so the login data in it
        // survives and the second start still signs in to the same account.
        backend::LoginData record = first->app->LoginStore().Load();
        record.SelectedLanguage = "es";
        ASSERT_TRUE(first->app->LoginStore().Save(record));
    }
    std::unique_ptr<GameRun> second;
    std::vector<std::string> paths;
    ASSERT_TRUE(StartAgainToWorldMap(second, paths));
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/es.json"), paths.end());
    // The chosen table replaces the English one; it is not fetched in addition to it.
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "/en.json"), paths.end());
    EXPECT_EQ(LocKit::Instance().Language(), "es");
    EXPECT_EQ(LocKit::Instance().Get("#generic_retry"), "Reintentar");
}

// How a login record file ends up damaged: what is left in its place (none: a folder).
struct DamageRow {
    const char* name;
    // An empty string and no value differ: the first leaves a file of zero bytes, the second puts
    // a folder at the file's path.
    std::function<std::optional<std::string>(const std::string& good)> damage;
};

class StartUpDamagedRecordTest : public StartUpTest, public testing::WithParamInterface<DamageRow> {};

TEST_P(StartUpDamagedRecordTest, TheNextStartLogsInToTheSameAccountAndKeepsTheFileAside) {
    std::string email;
    {
        auto first = StartGame();
        ASSERT_TRUE(first->RunUntil([&] { return first->ReachedWorldMap(); }));
        // Copied out of the block because the first game is gone when the second one is compared
        // with it.
        email = first->app->LoginStore().Load().Email.value_or("");
        // An empty email would let the later comparisons succeed without proving that the account
        // is the same.
        ASSERT_FALSE(email.empty());
    }
    const std::filesystem::path file = m_folder / std::string(backend::LoginDataStore::k_fileName);
    const std::optional<std::string> damaged = GetParam().damage(files::AtomicFile::Read(file, 1 << 20).bytes);
    // The file has to go first, since a folder cannot be created at a path where a file still
    // stands.
    std::filesystem::remove(file);
    if (damaged) {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // the next start; binary mode keeps them unchanged on Windows.
        std::ofstream(file, std::ios::binary) << *damaged;
    } else {
        std::filesystem::create_directory(file);
    }

    std::unique_ptr<GameRun> second;
    std::vector<std::string> paths;
    ASSERT_TRUE(StartAgainToWorldMap(second, paths));
    // The refresh must work although the record file was replaced, and falling back to a new guest
    // would lose the player's account.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/login-refresh-token"), paths.end());
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "/guest"), paths.end());
    ASSERT_NE(backend::LoginHandler::LoginData(), nullptr);
    EXPECT_EQ(backend::LoginHandler::LoginData()->Email, email);
    // Still one account after two starts, so the second did not register another behind the
    // matching email.
    EXPECT_EQ(m_backend.Accounts().Accounts().size(), 1u);

    const std::filesystem::path aside = m_folder / (std::string(backend::LoginDataStore::k_fileName) + ".damaged");
    // The damaged item is set aside as it was found: a file keeps its exact bytes and a folder
    // stays a folder.
    if (damaged) {
        EXPECT_EQ(files::AtomicFile::Read(aside, 1 << 20).bytes, *damaged);
    } else {
        EXPECT_TRUE(std::filesystem::is_directory(aside));
    }
    // The login wrote a good record again.
    EXPECT_EQ(second->app->LoginStore().Load().Email, email);
}

// Truncated keeps the first half, so 101 bytes become 50. Garbage keeps the original length, so
// size alone does not give it away.
INSTANTIATE_TEST_SUITE_P(
    Rows, StartUpDamagedRecordTest,
    testing::Values(
        DamageRow{"Truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        DamageRow{"Empty", [](const std::string&) { return std::string(); }},
        DamageRow{"Garbage", [](const std::string& good) { return std::string(good.size(), '\x7f'); }},
        DamageRow{"AFolder", [](const std::string&) { return std::optional<std::string>(); }}),
    [](const testing::TestParamInfo<DamageRow>& info) { return std::string(info.param.name); });

// The configured gateway passes the rule its answer's addresses pass; a refused
// one gets no request at all.
TEST(StartUpGateway, ARefusedGatewayAddressGetsNoRequest) {
    struct Row {
        const char* gateway;
        bool allowLoopbackHttp;
        bool asked;
    };
    const Row rows[] = {
        {"http://gateway.example", true, false},
        {"http://127.0.0.1@gateway.example", true, false},
        {"http://127.0.0.1:4900", false, false},
        {"ftp://gateway.example", true, false},
        {"https://gateway.example", false, true},
        {"http://127.0.0.1:4900", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.gateway) + (row.allowLoopbackHttp ? " with" : " without") + " loopback http");
        // Declared first and so destroyed last: the app is gone before its data folder is removed.
        // Building everything inside the loop keeps rows independent.
        platform::ScopedTempFolder folder;
        engine::TestHarness harness;
        platform::Settings settings;
        settings.gateway = row.gateway;
        settings.applicationVersion = "1.0.0";
        settings.dataFolder = folder.Path().string();
        settings.allowLoopbackHttp = row.allowLoopbackHttp;
        GamePlatform platform = GamePlatform::Desktop(harness.GetEngine(), settings);
        auto http = std::make_unique<platform::ScriptedHttpClient>();
        // Taken before ownership moves on; the client object itself stays in place, so the
        // reference remains usable while the app holds it.
        platform::ScriptedHttpClient& scripted = *http;
        platform.http = std::move(http);
        platform.systemInfo = std::make_shared<platform::FixedSystemInfo>();
        // Must exist before Start, or a refusal logged there would be missed.
        logging::ScopedLogCapture log;
        GameApp app(harness.GetEngine(), settings, std::move(platform));
        app.Start();
        for (int frame = 0; frame < 30; ++frame) harness.Step();
        bool gatewayAsked = false;
        for (const platform::ScriptedHttpClient::Sent& sent : scripted.Requests()) {
            // A prefix match, because the requested address has a path after the gateway.
            gatewayAsked |= sent.request.url.starts_with(row.gateway);
        }
        EXPECT_EQ(gatewayAsked, row.asked);
        // The refusal message is expected exactly in the rows without a request, so a gateway that
        // is skipped silently fails too.
        EXPECT_EQ(log.Contains("Start-up: the gateway address is refused (it must be https, or http to this machine "
                               "when loopback http is allowed): " +
                               std::string(row.gateway)),
                  !row.asked);
    }
}

}  // namespace
}  // namespace shell
