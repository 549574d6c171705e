// The battle's element chart and creature card as a player sees them over the
// creatures' canvas: every button can be seen and hit and every label shows.
// The frames land under the build tree (render-frames/).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/GameAlienModel.h"
#include "battle/view/AlienTooltipController.h"
#include "battle/view/AlienTooltipTarget.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/ElementDamageTooltip.h"
#include "battle/view/ReferenceVault.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "render/PixelHarness.h"
#include "shell/LocKit.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace render {
namespace {

using data::testing::ReadFixture;

// An enemy on the battlefield, as the card sees it.
class Enemy : public engine::Component, public battle::AlienTooltipTarget {
public:
    const battle::GameAlienModel& GetAlienModel() const override { return model; }
    // Read from the object on each call, so the card gets the place where the enemy stands at that
    // moment.
    engine::Vector3 GetTooltipPosition() const override { return GetGameObject().Position(); }
    // The token returned here is the only handle on the handler; the caller has to keep it to be
    // able to call RemoveAlienDieListener.
    engine::EventToken AddAlienDieListener(std::function<void()> handler) override {
        return onDie.Add(std::move(handler));
    }
    void RemoveAlienDieListener(engine::EventToken token) override { onDie.Remove(token); }

    // Public so that the frame below can fill it in; GetAlienModel returns a reference to it, so
    // it must live as long as the card reads it.
    battle::GameAlienModel model;
    engine::Event<> onDie;
};

// One frame to draw. show puts the content on a canvas that already has its background, and the
// test does the running, capturing and checking.
struct BattleFrame {
    // Serves both as the test's suffix and in the PNG's name, so it must be unique and made of
    // letters and digits, as GoogleTest requires of parameter names.
    const char* name;
    std::function<void(engine::Engine&, engine::GameObject& canvas)> show;
};

// Holds no state: the engine is a local of the test body, so each frame starts from an empty
// scene.
class BattleTooltipsDrawingTest : public testing::TestWithParam<BattleFrame> {};

// The order matters: tables and texts first, then the templates, then the canvas, and only then
// the frame's show, which loads a template by path and fills it from those tables.
TEST_P(BattleTooltipsDrawingTest, EveryButtonCanBeSeenAndHitAndEveryLabelShows) {
    engine::TestHarness harness;
    // Declared after the harness whose engine it uses, so it is destroyed first.
    PixelHarness pixels(harness.GetEngine(), 540, 960);
    ASSERT_TRUE(data::PropsData::Instance().LoadProps(ReadFixture("tables/props.json")));
    ASSERT_TRUE(shell::LocKit::Instance().LoadLocKit(ReadFixture("tables/texts_en.json")));
    // Without this the Load calls in the frames below would have no template to find under their
    // paths.
    battle::BattleTemplates::Register(harness->Resources());
    harness->CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    engine::GameObject& canvas = harness->CreateObject("Canvas_Aliens");
    shell::SceneTable::AddCanvas(canvas);
    canvas.AddComponent<engine::GraphicRaycaster>();
    // Created before show runs, so the frame's content is a later sibling and is drawn over it.
    engine::GameObject& background = canvas.CreateChild("Background");
    shell::SceneTable::Stretch(background);
    shell::PopupLayout::AddImage(background, "", {0.16f, 0.2f, 0.3f, 1.f});
    GetParam().show(harness.GetEngine(), canvas);
    // Gives the new objects a few frames to start and lay themselves out before the capture.
    harness.RunFrames(3);

    pixels.Render();
    // An empty frame has no buttons or labels to complain about and would pass the two checks
    // below; asking for at least five colours rules that out.
    EXPECT_GT(pixels.ColorCount(), 4u);
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    pixels.SavePng(std::string("Battle-") + GetParam().name);
    // The props are a process-wide singleton, so they are cleared for whichever test runs next.
    data::PropsData::Instance().Reset();
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BattleTooltipsDrawingTest,
    testing::Values(
        BattleFrame{
            "ElementChart",
            [](engine::Engine& engine, engine::GameObject& canvas) {
                // The chart comes from its registered template and is opened through its own
                // method after being placed on the canvas, as it needs no creature to describe.
                auto source =
                    engine.Resources().Load<engine::ObjectTemplate>(battle::BattleTemplates::k_elementChartPath);
                engine.Instantiate(*source, &canvas).GetComponent<battle::ElementDamageTooltip>()->ShowElementTooltip();
            }},
        BattleFrame{"CreatureCard",
                    [](engine::Engine& engine, engine::GameObject& canvas) {
                        // The vault is set up before the card is instantiated, so the creature
                        // resources are in place by the time FillAlienData runs.
                        engine::GameObject& vaultObject = canvas.CreateChild("ReferenceVault");
                        auto& vault = vaultObject.AddComponent<battle::ReferenceVault>();
                        vault.m_alienResources = battle::BattleTemplates::AddGameAlienResources(vaultObject);
                        // GetTooltipPosition returns this object's position, so the place given
                        // here is what the card is told about its target.
                        engine::GameObject& enemyObject =
                            shell::PopupLayout::Child(canvas, "CNT_Alien", {0.f, 200.f}, {200.f, 200.f});
                        auto& enemy = enemyObject.AddComponent<Enemy>();
                        // Name and species are the same text, so the frame does not show which of
                        // the two a label took.
                        enemy.model.Name = enemy.model.SpecieName = "Sproutle";
                        enemy.model.AlienType = board::ElementType::Plant;
                        enemy.model.GroupType = battle::GroupType::Enemy;
                        enemy.model.Level = 4;
                        enemy.model.Attack = 30;
                        // Current and total energy are equal, 260 of 260: the card describes an
                        // unhurt creature.
                        enemy.model.CurrentEnergy = enemy.model.TotalEnergy = 260;
                        enemy.model.UltimatePower = 140;
                        auto source = engine.Resources().Load<engine::ObjectTemplate>(
                            battle::BattleTemplates::k_alienTooltipPath);
                        // FillAlienData receives the enemy as an AlienTooltipTarget. The enemy is
                        // a component on the same canvas, so it is still there during the frames
                        // that follow.
                        engine.Instantiate(*source, &canvas)
                            .GetComponent<battle::AlienTooltipController>()
                            ->FillAlienData(enemy);
                    }}),
    [](const testing::TestParamInfo<BattleFrame>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render
