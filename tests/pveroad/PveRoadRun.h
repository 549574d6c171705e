#pragma once

// Helpers of the end-to-end battle runs: the game against the development backend on
// loopback, from start-up through the world map and a node's prefight into "Game",
// then a battle played to its end on the fake clock, every press through the hit test.
// Header only, so any suite that plays a level through can include it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/GameResolver.h"
#include "battle/view/ContinuePopup.h"
#include "battle/view/GameController.h"
#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "data/QueuedCommand.h"
#include "devbackend/DevBackend.h"
#include "economy/LootBoxPopupManager.h"
#include "economy/ProtoPopup.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "json/Json.h"
#include "modes/EndLevel.h"
#include "modes/MatchPopupController.h"
#include "modes/NodeController.h"
#include "modes/StagesScreen.h"
#include "shell/ManageScenes.h"
#include "shell/TopBarManager.h"
#include "support/GameRun.h"

namespace pveroad {

// Game time a battle may take before a run gives up on it.
constexpr double k_battleGameSeconds = 600.0;
// Real time a whole bounded wait may take, so a stuck run fails instead of hanging.
constexpr std::chrono::seconds k_realTimeBound{240};

// `profile` reached node `node` of world `world`: every earlier node won with `stars`
// stars, `node` open with none.
inline data::ProfileData ReachedNode(data::ProfileData profile, int world, int node, int stars = 1) {
    data::SortedMap<int, data::WorldData> worlds = profile.NodesStatus.value_or(data::SortedMap<int, data::WorldData>{});
    data::WorldData& reached = worlds[world];
    for (int earlier = 1; earlier < node; ++earlier) reached.Nodes[earlier] = data::NodeData(stars);
    reached.Nodes[node] = data::NodeData(0);
    profile.NodesStatus = std::move(worlds);
    return profile;
}

// `profile` with every species it holds at the 0-based level `level`.
inline data::ProfileData SpeciesAtLevel(data::ProfileData profile, int level) {
    if (profile.SpeciesDeck) {
        for (auto& [species, held] : *profile.SpeciesDeck) held = level;
    }
    return profile;
}

// From now on a new account of `backend` starts at node `node` of world `world` with
// every tutorial finished, its species at the 0-based level `speciesLevel` (none: as
// the default profile has them). False when the backend has no default profile.
inline bool StartNewAccountsAt(devbackend::DevBackend& backend, int world, int node,
                               std::optional<int> speciesLevel = std::nullopt) {
    std::optional<data::ProfileData> profile = backend.ProfileCommands().DefaultProfile();
    if (!profile) return false;
    data::ProfileData player = ReachedNode(support::EveryTutorialFinished(std::move(*profile), *backend.RuleTables()),
                                           world, node);
    if (speciesLevel) player = SpeciesAtLevel(std::move(player), *speciesLevel);
    backend.ProfileCommands().SetDefaultProfile(std::move(player));
    return true;
}

// The queued commands of every request the backend received, in order (a resent
// batch appears once per send).
inline std::vector<data::QueuedCommand> SentCommands(const devbackend::DevBackend& backend) {
    std::vector<data::QueuedCommand> sent;
    for (const devbackend::ServerRequest& request : backend.RequestLog()) {
        const std::string* queue = request.Field("queue");
        if (queue == nullptr) continue;
        std::vector<data::QueuedCommand> batch;
        if (!json::Read(*queue, batch)) continue;
        for (data::QueuedCommand& command : batch) sent.push_back(std::move(command));
    }
    return sent;
}

inline std::vector<data::QueuedCommand> SentCommands(const devbackend::DevBackend& backend, const std::string& name) {
    std::vector<data::QueuedCommand> named;
    for (data::QueuedCommand& command : SentCommands(backend)) {
        if (command.command == name) named.push_back(std::move(command));
    }
    return named;
}

// The names of the commands the backend applied, in order.
inline std::vector<std::string> AppliedNames(devbackend::DevBackend& backend) {
    std::vector<std::string> names;
    for (const auto& applied : backend.Commands().Applied()) names.push_back(applied.command);
    return names;
}

// One run of the game for a battle road: start-up to the lobby, a node's prefight,
// Play into "Game", the auto button, and bounded waits on the fake clock.
class PveRoadRun : public support::GameRun {
public:
    // `beforeStart` sees the engine before the app starts (assets a test adds).
    PveRoadRun(devbackend::DevBackend& backend, const std::filesystem::path& folder,
               const std::function<void(engine::Engine&)>& beforeStart = {}, const PlatformHook& adjustPlatform = {})
        : support::GameRun(backend, folder, adjustPlatform), ui(harness) {
        if (beforeStart) beforeStart(harness.GetEngine());
        Start();
    }

    // Frames until `condition` holds, at most `gameSeconds` of game time and
    // k_realTimeBound of real time; false when either runs out first. The HTTP client
    // only waits while a request is in flight, so a battle runs at full speed.
    bool RunFor(const std::function<bool()>& condition, double gameSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + k_realTimeBound;
        const auto frames = static_cast<long>(gameSeconds / engine::TestHarness::k_frameTime) + 1;
        for (long frame = 0; frame < frames; ++frame) {
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "real-time bound reached after " << frame << " frames";
                return false;
            }
            client->WaitForActivity(std::chrono::milliseconds(10));
            harness.Step();
        }
        return condition();
    }

    // The world map, with the start-up popups gone through: the fixtures' offer
    // carries loot, so it is claimed, then closed, which ends the queue.
    void ArriveAtTheLobby() {
        ASSERT_TRUE(RunUntil([&] { return ReachedWorldMap(); }));
        ASSERT_TRUE(RunUntil([&] { return harness->Find("BTN_Claim") != nullptr; }));
        ASSERT_TRUE(ui.PressButton("BTN_Claim"));
        ASSERT_TRUE(RunUntil([&] { return harness->Find("BTN_Back") != nullptr; }));
        ASSERT_TRUE(ui.PressButton("BTN_Back"));
        ASSERT_TRUE(RunUntil([&] { return harness->FindObjectsOfType<economy::ProtoPopup>().empty(); }));
    }

    // From the lobby: world `world`'s card, then its node `node`; answers the prefight
    // once it is open, null when it never opens (the backend refused the start).
    modes::MatchPopupController* OpenPrefight(int world, int node) {
        const std::string card = "CNT_WorldItem_" + std::to_string(world);
        if (!RunUntil([&] { return harness->Find(card) != nullptr; })) return nullptr;
        if (!ui.Press(*harness->Find(card))) return nullptr;
        engine::GameObject* map = harness->Find("CNT_NodeMap_World" + std::to_string(world));
        if (map == nullptr) return nullptr;
        const auto* stages = map->GetComponent<modes::StagesScreen>();
        if (stages == nullptr || static_cast<int>(stages->Stages().size()) < node) return nullptr;
        modes::NodeController* stage = stages->Stages()[static_cast<std::size_t>(node - 1)].Get();
        if (stage == nullptr || !ui.Press(stage->GetGameObject())) return nullptr;
        modes::MatchPopupController* popup = harness->FindObjectOfType<modes::MatchPopupController>(true);
        if (popup == nullptr || !RunUntil([&] { return popup->IsOpen(); }, 300)) return nullptr;
        return popup;
    }

    // Play on an open prefight, into "Game" with its board in place and the battle's
    // controller initialised.
    void PlayIntoBattle(modes::MatchPopupController& prefight) {
        ASSERT_TRUE(ui.Press(prefight.m_playButton->GetGameObject()));
        ASSERT_TRUE(RunUntil([&] { return IsLoaded("Game") && !shell::ManageScenes::IsSwitching(); }));
        ASSERT_TRUE(RunUntil([&] {
            battle::GameController* battle = Controller();
            return battle != nullptr && battle->GetGameResolver() != nullptr &&
                   !IsLoaded(std::string(shell::ManageScenes::k_loadingScene));
        }));
    }

    battle::GameController* Controller() { return harness->FindObjectOfType<battle::GameController>(); }

    // The player's creatures that are down in the battle's latest state.
    int AlliesDown() {
        battle::GameController* battle = Controller();
        const battle::GameResolver* rules = battle != nullptr ? battle->GetGameResolver() : nullptr;
        if (rules == nullptr) return -1;
        const auto& squad = rules->GetSnapshotManager().GetLastGameSnapshot().combatSnapshot.player1Aliens;
        if (!squad) return -1;
        int down = 0;
        for (const auto& ally : squad->gameAliens) down += ally.alienModel.Alive ? 0 : 1;
        return down;
    }

    // The auto button, pressed through the hit test once the board takes input.
    void PressAuto() {
        battle::GameController* battle = Controller();
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(RunFor([&] { return battle->m_inputManager && battle->m_inputManager->IsEnabled(); }, 30.0));
        engine::GameObject* autoButton = battle->m_auto.Get();
        ASSERT_NE(autoButton, nullptr);
        ASSERT_TRUE(ui.Press(*autoButton));
        ASSERT_TRUE(battle->AutoPlayDesired());
    }

    // The battle's continue popup while it is open, null otherwise.
    battle::ContinuePopup* OpenContinuePopup() {
        battle::GameController* battle = Controller();
        if (battle == nullptr) return nullptr;
        battle::ContinuePopup* popup = battle->m_continuePopup.Get();
        return popup != nullptr && popup->GetGameObject().ActiveInHierarchy() ? popup : nullptr;
    }

    // The result screen once its body or its three-star chest shows.
    modes::EndLevel* ShownResultScreen() {
        battle::GameController* battle = Controller();
        modes::EndLevel* screen = battle != nullptr ? battle->GetEndLevelPopup() : nullptr;
        if (screen == nullptr) return nullptr;
        const economy::LootBoxPopupManager* chest = screen->ThreeStarsPopUp();
        const bool chestShown = chest != nullptr && chest->GetGameObject().ActiveInHierarchy();
        return (screen->m_base && screen->m_base->ActiveInHierarchy()) || chestShown ? screen : nullptr;
    }

    // Through the chest (three stars) to the screen's body, then its map button; true
    // once the world map is back.
    bool CloseResultScreen(modes::EndLevel& screen) {
        if (economy::LootBoxPopupManager* chest = screen.ThreeStarsPopUp();
            chest != nullptr && chest->GetGameObject().ActiveInHierarchy()) {
            RunUntil([] { return false; }, 90);
            if (!ui.Press(chest->m_box->GetGameObject())) return false;
            if (!RunUntil([&] { return chest->m_closeButton->GetGameObject().ActiveSelf(); })) return false;
            if (!ui.PressButton("BTN_Claim")) return false;
        }
        if (!RunUntil([&] { return screen.m_base->ActiveSelf() && screen.m_loseButtons && screen.m_winButtons; })) {
            return false;
        }
        engine::GameObject* buttons =
            screen.m_winButtons->ActiveInHierarchy() ? screen.m_winButtons.Get() : screen.m_loseButtons.Get();
        // The buttons show once the loot and experience have counted up.
        if (!RunUntil([&] { return buttons->ActiveInHierarchy(); }, 600)) return false;
        RunUntil([] { return false; }, 60);
        engine::GameObject* map = nullptr;
        for (engine::Button* button : buttons->GetComponentsInChildren<engine::Button>(false)) {
            if (button->GetGameObject().Name() == "BTN_Map") map = &button->GetGameObject();
        }
        if (map == nullptr || !ui.Press(*map)) return false;
        return RunUntil([&] { return ReachedWorldMap() && !IsLoaded("Game"); });
    }

    engine::UiTestDriver ui;
};

}  // namespace pveroad
