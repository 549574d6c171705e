#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/Constants.h"
#include "backend/WebRequestHelper.h"
#include "engine/Scene.h"
#include "engine/testing/TestHarness.h"
#include "platform/BeastHttpClient.h"
#include "shell/ErrorScene.h"
#include "shell/UpdateScene.h"

namespace backend::helpertest {

// What a request's completion received.
struct Completed {
    bool error = false;
    std::string text;
    std::int64_t status = 0;

    bool operator==(const Completed&) const = default;
};

// An engine on the fake clock with the helper on `client`, the "Error", "Update"
// and (empty) "Splash" scenes registered, and a recorder of the order in which
// completions and queue resets happen ("completion", "reset").
class HelperRig {
public:
    using Behaviour = WebRequestHelper::WebRequestErrorBehaviour;

    explicit HelperRig(std::unique_ptr<platform::HttpClient> client) {
        Constants::Clear();
        engine::SceneManager& scenes = m_harness->Scenes();
        shell::ErrorScene::Register(scenes);
        shell::UpdateScene::Register(scenes);
        scenes.Register("Splash", [](engine::Scene& scene) { scene.CreateObject("SplashManager"); });
        m_helper = &WebRequestHelper::Create(m_harness.GetEngine(), std::move(client));
        m_helper->SetQueueReset([this] { events.push_back("reset"); });
    }
    ~HelperRig() { Constants::Clear(); }

    engine::TestHarness& Harness() { return m_harness; }
    WebRequestHelper& Helper() { return *m_helper; }

    // A completion that records what it got, once.
    WebRequestHelper::Completion Record() {
        return [this](bool error, std::string text, std::int64_t status) {
            events.push_back("completion");
            completions.push_back({error, std::move(text), status});
        };
    }

    std::string ActiveScene() {
        engine::Scene* scene = m_harness->Scenes().ActiveScene();
        return scene != nullptr ? scene->Name() : std::string();
    }

    // Runs frames until the scene is active (scene loads take a frame or two).
    bool ReachesScene(const std::string& name) {
        return static_cast<bool>(m_harness.RunUntil([&] { return ActiveScene() == name; }, 1.0));
    }

    std::vector<std::string> events;
    std::vector<Completed> completions;

private:
    engine::TestHarness m_harness;
    WebRequestHelper* m_helper = nullptr;
};

// Pumps frames until `condition` holds, waiting on the real sockets of `client`
// between frames (never sleeping). Every request ends by the client's total
// time-out at the latest; the guard only stops a broken client.
inline bool PumpUntil(HelperRig& rig, platform::BeastHttpClient& client, const std::function<bool()>& condition) {
    for (int guard = 0; guard < 10'000; ++guard) {
        if (condition()) {
            return true;
        }
        client.WaitForActivity(std::chrono::milliseconds(20));
        rig.Harness().Step();
    }
    return condition();
}

}  // namespace backend::helpertest
