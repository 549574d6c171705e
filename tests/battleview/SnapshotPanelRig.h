#pragma once

#if KARVO_DEVTOOLS

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/PveHistory.h"
#include "battle/view/SnapshotLoader.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/input/Camera.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Label.h"
#include "shell/SceneTable.h"

namespace battleview_test {

// The battle controller as the snapshot panel sees it: a real match's rules, and a record
// of what the panel asked for.
class FakeSnapshotController : public engine::Component, public battle::SnapshotLoader::Controller {
public:
    // Null until the rig has created the match, which happens after the scene has loaded.
    battle::GameResolver* GetGameResolver() override { return match ? match->resolver.get() : nullptr; }
    bool LoadSnapshot(std::shared_ptr<battle::GameSnapshot> snapshot) override {
        // Counted before the outcome is known, so a load that the rules refuse counts too.
        ++loads;
        return match && match->resolver->LoadSnapshot(std::move(snapshot)).ok;
    }
    void EnableInput(bool enable) override { input.push_back(enable); }
    void PauseTurnTimer(bool pause) override { timerPaused = pause; }

    std::unique_ptr<battle::test::PveHistory> match;
    // Keeps each call in order, so a test can tell input switched off and on again, {false, true},
    // from input never touched; timerPaused keeps just the latest value.
    std::vector<bool> input;
    bool timerPaused = false;
    int loads = 0;
};

// A small scene with the panel on a screen canvas and the controller above, its match
// played to `entries` history entries by the bot.
class SnapshotPanelRig {
public:
    static constexpr const char* k_scene = "SnapshotPanel";

    explicit SnapshotPanelRig(std::size_t entries) {
        engine::Engine& engine = m_harness.GetEngine();
        engine.MakeCurrent();
        engine.Scenes().Register(k_scene, [](engine::Scene& scene) {
            engine::GameObject& camera = scene.CreateObject("Main Camera");
            camera.SetTag(engine::Camera::k_mainCameraTag);
            camera.SetPosition({0.f, 0.f, -10.f});
            camera.AddComponent<engine::Camera>().SetOrthographicSize(5.f);
            scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
            engine::GameObject& canvas = scene.CreateObject("Canvas");
            shell::SceneTable::AddCanvas(canvas);
            canvas.AddComponent<engine::GraphicRaycaster>();
            battle::SnapshotLoader::Build(canvas);
            scene.CreateObject("GameController").AddComponent<FakeSnapshotController>();
        });
        engine.Scenes().LoadSceneAsync(k_scene);
        // The load is asynchronous, so the harness has to run the engine until the panel exists,
        // for at most 2 s.
        m_harness.RunUntil([&] { return engine.FindObjectOfType<battle::SnapshotLoader>(true) != nullptr; }, 2.0);
        loader = engine.FindObjectOfType<battle::SnapshotLoader>(true);
        controller = engine.FindObjectOfType<FakeSnapshotController>();
        // Throws because GoogleTest's fatal assertions can't be used in a constructor, and the
        // lines below dereference both refs.
        if (!loader || !controller) throw std::runtime_error("the panel scene did not load");
        controller->match = std::make_unique<battle::test::PveHistory>();
        // With entries = 10 the history holds indices 0 to 9, so the newest entry is 9.
        controller->match->PlayUntil(entries);
        // Comes last, so the panel gets its controller when the resolver and its history are
        // already there.
        loader->SetController(engine::Ref<battle::SnapshotLoader::Controller>(controller.Get()));
    }

    engine::TestHarness& Harness() { return m_harness; }
    // Dereferences the match without a check, so it is valid only once the constructor has
    // finished.
    battle::SnapshotManager& History() { return controller->match->resolver->GetSnapshotManager(); }
    std::size_t Entries() { return History().GameSnapshots().size(); }
    std::string Label() const { return loader->CurrentSnapshotLabel()->Text(); }

    engine::Ref<battle::SnapshotLoader> loader;
    engine::Ref<FakeSnapshotController> controller;

private:
    // Owns the engine, and with it the scene objects behind loader and controller; those refs
    // don't keep the objects alive beyond the rig.
    engine::TestHarness m_harness;
};

}  // namespace battleview_test

#endif
