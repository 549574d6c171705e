/*
 * Builds a board from its template in a fresh test engine, as the common start of the board view
 * tests. The constructor makes the engine current, adds the main camera, registers the templates,
 * swaps the orb template if asked and then instantiates the board. The accessors fetch the board's
 * components anew at each call, so they need the board to be alive.
 */
#pragma once

#include <string>

#include "board/view/BoardController.h"
#include "board/view/BoardResources.h"
#include "board/view/BoardTemplates.h"
#include "board/view/BoardView.h"
#include "engine/Engine.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/input/Camera.h"
#include "engine/testing/TestHarness.h"

namespace boardview_test {

// Stands in for the orb controller, which the orb views bring.
class FakeOrb : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<FakeOrb>(*this); }
};

// The board object from its template in a fresh engine, under a main camera
// of the given aspect; its orbs are FakeOrb stand-ins unless the real orb
// template is asked for.
class BoardRig {
public:
    enum class Orbs { Fake, Real };

    // The default aspect is 9:16, that is 9 / 16 = 0.5625.
    explicit BoardRig(float aspect = 0.5625f, Orbs orbs = Orbs::Fake) {
        engine::Engine& engine = m_harness.GetEngine();
        engine.MakeCurrent();
        engine::GameObject& camera = engine.CreateObject("Main Camera");
        camera.SetTag(engine::Camera::k_mainCameraTag);
        camera.AddComponent<engine::Camera>().SetAspect(aspect);
        board::BoardTemplates::Register(engine.Resources());
        if (orbs == Orbs::Fake) {
            engine.Resources().RegisterTemplate(board::BoardTemplates::k_orbPath, [](engine::GameObject& root) {
                // Tests read the orb's mask interaction from this renderer.
                root.AddComponent<engine::SpriteRenderer>();
                root.AddComponent<FakeOrb>();
            });
        }
        auto source = engine.Resources().Load<engine::ObjectTemplate>(board::BoardTemplates::k_boardPath);
        m_board = engine.Instantiate(*source);
    }

    engine::TestHarness& Harness() { return m_harness; }
    engine::Engine& Engine() { return m_harness.GetEngine(); }
    engine::GameObject& Board() { return *m_board; }
    board::BoardView& View() { return *m_board->GetComponent<board::BoardView>(); }
    board::BoardController& Controller() { return *m_board->GetComponent<board::BoardController>(); }
    board::BoardResources& Resources() { return *m_board->GetComponent<board::BoardResources>(); }

    // An object without a renderer and a renderer without a sprite both give the empty string.
    static std::string SpriteName(const engine::GameObject& object) {
        const auto* renderer = object.GetComponent<engine::SpriteRenderer>();
        return renderer != nullptr && renderer->GetSprite() ? renderer->GetSprite()->Name() : std::string();
    }

private:
    // Declared before the board reference, so the engine is destroyed after it.
    engine::TestHarness m_harness;
    engine::Ref<engine::GameObject> m_board;
};

}  // namespace boardview_test
