#pragma once

// The game started against the development backend and left on the world map,
// with a canvas of the test's own above it on which the lobby's panels are
// built. Presses go through the hit test.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "devbackend/TestBackend.h"
#include "engine/GameObject.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "platform/ScopedTempFolder.h"
#include "shell/PopupLayout.h"
#include "support/GameRun.h"

namespace pvpprofile_test {

class PanelRun {
public:
    PanelRun() {
        EXPECT_TRUE(support::FinishEveryTutorial(backend));
        run = std::make_unique<support::GameRun>(backend, m_folder.Path());
        run->Start();
        reached = run->RunUntil([this] { return run->ReachedWorldMap(); });
        EXPECT_TRUE(reached) << "the game did not reach the world map";
    }
    ~PanelRun() {
        // Objects go with the engine, before the app it belongs to.
        for (engine::GameObject* root : m_roots) run->harness->Destroy(root);
        run->harness.Step();
    }

    // A fresh full-screen canvas above the world map.
    engine::GameObject& NewRoot() {
        engine::GameObject& root = run->harness->CreateObject("Canvas_Test");
        shell::PopupLayout::AddCanvas(root, shell::PopupLayout::k_popupSortingOrder + 5);
        m_roots.push_back(&root);
        return root;
    }

    // The single account's id on the backend.
    std::string UserId() {
        const std::map<std::string, data::ProfileData> all = backend.Profiles().All();
        return all.empty() ? std::string() : all.begin()->first;
    }
    // Both the backend's stored profile and the client's live one get these.
    void SetNameAndAvatar(const std::string& nickname, const std::string& avatar) {
        std::optional<data::ProfileData> stored = backend.Profiles().Get(UserId());
        ASSERT_TRUE(stored);
        stored->Nickname = nickname;
        stored->Avatar = avatar;
        backend.Profiles().Put(UserId(), *stored);
        data::PlayerProgressController::Instance().SetProfileData(std::make_shared<data::ProfileData>(*stored));
    }
    std::shared_ptr<data::ProfileData> LiveProfile() const {
        return data::PlayerProgressController::Instance().ProfileData();
    }

    // Commands of `name` the backend has applied, as their argument texts.
    std::vector<std::string> Applied(const std::string& name) {
        std::vector<std::string> arguments;
        for (const auto& command : backend.Commands().Applied()) {
            if (command.command == name) arguments.push_back(command.arguments);
        }
        return arguments;
    }

    bool Press(engine::GameObject& object) { return engine::UiTestDriver(run->harness).Press(object); }
    // Frames until the condition holds (real sockets, fake clock).
    bool Until(const std::function<bool()>& condition) { return run->RunUntil(condition); }
    // Frames for a reply that may come: about 0.5 s of real time.
    void Settle() {
        for (int frame = 0; frame < 50; ++frame) {
            run->client->WaitForActivity(std::chrono::milliseconds(10));
            run->harness.Step();
        }
    }

private:
    // Declared first, so that it goes last, after the game that writes into it.
    platform::ScopedTempFolder m_folder;

public:
    devbackend::TestBackend backend;
    std::unique_ptr<support::GameRun> run;
    bool reached = false;

private:
    std::vector<engine::GameObject*> m_roots;
};

}  // namespace pvpprofile_test
