#pragma once

// The game against the development backend on loopback (start-up to the world map),
// then the "Battle" tab: the PvP lobby as a player reaches it. The backend's new
// accounts start from its default profile with every tutorial finished and the edits
// a test asks for.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "devbackend/TestBackend.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "logging/Logger.h"
#include "modes/LeagueController.h"
#include "modes/MatchmakingController.h"
#include "modes/MatchmakingManager.h"
#include "platform/ScopedTempFolder.h"
#include "shell/ManageScenes.h"
#include "support/GameRun.h"

namespace pvplobby {

// Past the PvP level (1230 XP is level 6 of the fixture tables), named and with an avatar.
inline void ReadyForPvp(data::ProfileData& profile) {
    profile.XP = 1230;
    profile.Nickname = "Ana";
    profile.Avatar = "Cindrel";
}

class LobbyRun {
public:
    using ProfileEdit = std::function<void(data::ProfileData&)>;

    explicit LobbyRun(const ProfileEdit& edit = ReadyForPvp) {
        std::optional<data::ProfileData> profile = backend.ProfileCommands().DefaultProfile();
        EXPECT_TRUE(profile.has_value());
        if (profile) {
            data::ProfileData edited = support::EveryTutorialFinished(std::move(*profile), *backend.RuleTables());
            if (edit) edit(edited);
            backend.ProfileCommands().SetDefaultProfile(std::move(edited));
        }
        run = std::make_unique<support::GameRun>(backend, folder.Path());
        run->Start();
        EXPECT_TRUE(run->RunUntil([&] { return run->ReachedWorldMap(); }));
    }
    ~LobbyRun() {
        run.reset();
        modes::MatchmakingManager::ResetForTests();
    }

    engine::TestHarness& Harness() { return run->harness; }
    bool RunUntil(const std::function<bool()>& condition, int frames = support::GameRun::k_maxFrames) {
        return run->RunUntil(condition, frames);
    }
    // About `seconds` of game time (the fake clock), the sockets read between frames.
    void RunFor(double seconds) {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        RunUntil([] { return false; }, frames);
    }

    std::string ActiveScene() {
        engine::Scene* active = Harness()->Scenes().ActiveScene();
        return active != nullptr ? active->Name() : std::string();
    }
    modes::MatchmakingController* Lobby() {
        for (auto* lobby : Harness()->FindObjectsOfType<modes::MatchmakingController>(true)) return lobby;
        return nullptr;
    }
    modes::LeagueController* League() {
        for (auto* league : Harness()->FindObjectsOfType<modes::LeagueController>(true)) return league;
        return nullptr;
    }
    // The "Battle" scene group, and frames until its lobby has run its start (or
    // deactivated itself). The world map's start-up popups stay behind with it.
    bool OpenTheLobby() { return ReopenTheLobby(); }
    // The tab switch inside the loaded menu group ("WorldMap", "Battle", ...).
    bool ShowTab(const std::string& scene) {
        return shell::ManageScenes::ChangeActiveMenuScene(scene) && RunUntil([&] { return ActiveScene() == scene; });
    }
    // A fresh "Battle" group with the lobby started again, for the profile the client holds now.
    bool ReopenTheLobby() {
        if (!shell::ManageScenes::RequestChangeScene("Battle", shell::LoadingType::Default)) return false;
        RunUntil([] { return shell::ManageScenes::IsSwitching(); }, 30);
        return RunUntil([&] {
            modes::MatchmakingController* lobby = Lobby();
            return !shell::ManageScenes::IsSwitching() && ActiveScene() == "Battle" && lobby != nullptr &&
                   (lobby->Started() || !lobby->GetGameObject().ActiveSelf());
        });
    }
    bool Press(const std::string& button) {
        engine::UiTestDriver ui(Harness());
        return ui.PressButton(button);
    }
    std::string Text(const std::string& object) {
        engine::GameObject* found = Harness()->Find(object);
        engine::Label* label = found != nullptr ? found->GetComponent<engine::Label>() : nullptr;
        return label != nullptr ? label->Text() : std::string("<no label " + object + ">");
    }
    bool Active(const std::string& object) {
        engine::GameObject* found = Harness()->Find(object);
        return found != nullptr && found->ActiveInHierarchy();
    }
    std::string Email() {
        const backend::LoginData* record = backend::LoginHandler::LoginData();
        return record != nullptr ? record->Email.value_or("") : std::string();
    }
    // Some log line holds `text`.
    bool Logged(const std::string& text) const {
        for (const std::string& line : log.Texts()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // The requests to `path` the backend has seen.
    int Requests(const std::string& path) {
        int count = 0;
        for (const devbackend::ServerRequest& request : backend.RequestLog()) count += request.path == path ? 1 : 0;
        return count;
    }
    // Each command the backend applied, as its name and arguments.
    std::vector<std::string> Applied(const std::string& command) {
        std::vector<std::string> applied;
        for (const auto& entry : backend.Commands().Applied()) {
            if (entry.command == command) applied.push_back(entry.arguments);
        }
        return applied;
    }

    logging::ScopedLogCapture log;
    devbackend::TestBackend backend;
    platform::ScopedTempFolder folder;
    std::unique_ptr<support::GameRun> run;
};

}  // namespace pvplobby
