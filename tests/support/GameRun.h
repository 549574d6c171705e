#pragma once

// The rig of the end-to-end runs: the game against the development backend on loopback,
// frame by frame on the engine's fake clock. Header only, so every suite that plays the
// game through (start-up, scenes drawn, the lobby) includes it without a suite of its own.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "devbackend/DevBackend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/testing/TestHarness.h"
#include "json/Record.h"
#include "platform/BeastHttpClient.h"
#include "platform/testing/FixedSystemInfo.h"
#include "platform/testing/RecordingCustomerEngagementSdk.h"
#include "platform/testing/RecordingLocalNotificationLayer.h"
#include "shell/GameApp.h"
#include "shell/LoadingManager.h"
#include "shell/ManageScenes.h"
#include "shell/PopupManager.h"
#include "tutorial/TutorialName.h"

namespace support {

inline std::vector<std::string> LoadedSceneNames(engine::Engine& engine) {
    std::vector<std::string> names;
    for (engine::Scene* scene : engine.Scenes().LoadedScenes()) names.push_back(scene->Name());
    return names;
}

// One run of the game: an engine on a fake clock, the app with the desktop stand-ins
// over a data folder (notifications, customer engagement and system information
// recorded or fixed), and HTTP talking to the development backend. Start() starts the
// app; hooks set before it see every scene load.
class GameRun {
public:
    // Changes the device services (an SDK fake in place of a desktop stand-in) before
    // the app is made with them.
    using PlatformHook = std::function<void(shell::GamePlatform&)>;

    // Frames RunUntil gives a condition: about 20 seconds of real time when the backend
    // answers nothing.
    static constexpr int k_maxFrames = 2000;

    GameRun(devbackend::DevBackend& backend, const std::filesystem::path& dataFolder,
            const PlatformHook& adjustPlatform = {}) {
        // A new app is a new run: its first lobby start gathers the start-up popups.
        shell::PopupManager::lastOffersTs.reset();
        platform::Settings settings;
        settings.gateway = backend.BaseUrl();
        settings.applicationVersion = "1.0.0";
        settings.applicationId = "com.karvo.client";
        settings.dataFolder = dataFolder.string();
        settings.allowLoopbackHttp = true;
        shell::GamePlatform platform = shell::GamePlatform::Desktop(harness.GetEngine(), settings);
        auto http = std::make_unique<platform::BeastHttpClient>(platform::HttpClientOptions::FromSettings(settings));
        client = http.get();
        platform.http = std::move(http);
        auto layer = std::make_unique<platform::RecordingLocalNotificationLayer>();
        notifications = layer.get();
        platform.notifications = std::move(layer);
        auto engagementSdk = std::make_unique<platform::testing::RecordingCustomerEngagementSdk>();
        engagement = engagementSdk.get();
        platform.engagement = std::move(engagementSdk);
        platform.systemInfo = std::make_shared<platform::FixedSystemInfo>();
        if (adjustPlatform) adjustPlatform(platform);
        app.emplace(harness.GetEngine(), settings, std::move(platform));
        harness->Scenes().OnSceneLoaded.Add([this](engine::Scene& scene, engine::LoadSceneMode) {
            if (onSceneLoaded) onSceneLoaded(scene);
            if (scene.Name() != "Splash") return;
            if (onSplashLoaded) onSplashLoaded(scene);
            for (engine::GameObject* root : scene.RootObjects()) {
                if (auto* loading = root->GetComponent<shell::LoadingManager>()) {
                    loading->OnProgressShown.Add([this](float progress) { splashProgress.push_back(progress); });
                }
            }
        });
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    void Start() { app->Start(); }

    // Frames, with the HTTP client given time to read its sockets, until the condition
    // holds; false when it still does not after `maxFrames`.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = k_maxFrames) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (condition()) return true;
            client->WaitForActivity(std::chrono::milliseconds(10));
            harness.Step();
        }
        return condition();
    }

    bool IsLoaded(const std::string& scene) {
        const std::vector<std::string> loaded = LoadedSceneNames(harness.GetEngine());
        return std::find(loaded.begin(), loaded.end(), scene) != loaded.end();
    }
    bool ReachedWorldMap() { return IsLoaded("WorldMap") && !shell::ManageScenes::IsSwitching(); }

    engine::TestHarness harness;
    platform::BeastHttpClient* client = nullptr;
    platform::RecordingLocalNotificationLayer* notifications = nullptr;
    platform::testing::RecordingCustomerEngagementSdk* engagement = nullptr;
    // What the splash screen's loading bar showed, in order.
    std::vector<float> splashProgress;
    // Every scene as it loads; "Splash" also to the second hook, before its loading bar
    // is listened to.
    std::function<void(engine::Scene&)> onSceneLoaded;
    std::function<void(engine::Scene&)> onSplashLoaded;
    std::optional<shell::GameApp> app;
};

// `profile` with every tutorial finished, as far as the tutorial director reads it: the
// all-finished flags (the one that drops the sequential ones), every tutorial's name among
// the finished ones (which drops the triggered ones), and each repeatable tutorial of
// `tables` finished as often as it may be (one without a limit is never dropped).
inline data::ProfileData EveryTutorialFinished(data::ProfileData profile, const data::GameTables& tables) {
    profile.AllNewTutorialsFinished = true;
    profile.AllTutorialsFinished = true;
    std::vector<std::string> names;
    for (const auto& entry : json::k_enumNames<tutorial::TutorialName>) names.emplace_back(entry.name);
    profile.FinishedNewTutorials = names;
    profile.FinishedTutorials = names;
    json::OrderedMap<std::string, int> repeated;
    if (tables.RepeatableTutorials.Has()) {
        for (const auto& [name, times] : *tables.RepeatableTutorials) repeated.insert(name, times);
    }
    profile.RepeatableTutorials = std::move(repeated);
    return profile;
}

// From now on a new account of `backend` starts with its default profile with every
// tutorial finished. False when the backend has no default profile.
inline bool FinishEveryTutorial(devbackend::DevBackend& backend) {
    std::optional<data::ProfileData> profile = backend.ProfileCommands().DefaultProfile();
    if (!profile) return false;
    backend.ProfileCommands().SetDefaultProfile(EveryTutorialFinished(std::move(*profile), *backend.RuleTables()));
    return true;
}

}  // namespace support
