/*
 * Follows the evolution popup from its wait through the flash to its closing, and the feed button
 * through its bounce. Open loads tables with a chosen wait, builds and shows the popup and runs
 * one frame; the tests then move time on or tap and watch for the reveal, the explosion and the
 * close callback. The button test stands apart with its own harness.
 */
#include "collection/EvolvePopup.h"

#include <gtest/gtest.h>

#include "collection/BTN_Feed_Script.h"
#include "data/GameTables.h"
#include "data/PropsData.h"
#include "engine/GameObject.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/testing/TestHarness.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Label.h"
#include "shell/TopBarFixture.h"
#include "shell/widgets/ButtonEvents.h"

namespace collection {
namespace {

// A species of the fixture tables with a second stage.
const data::Specie& TwoStageSpecie() {
    // Takes the first species with more than one entry, so that Open can read Evolutions[1].
    for (const data::Specie& specie : data::PropsData::Instance().Tables()->Species) {
        if (specie.Evolutions.size() > 1) return specie;
    }
    throw std::logic_error("no species with two stages");
}

class EvolvePopupTest : public ::testing::Test {
protected:
    void Open(double flashSeconds) {
        m_world.emplace(std::nullopt);
        json::Value tables =
            data::testing::TablesWithGameplay(data::testing::FixtureTables(), "k_EvolvePopupTimeToFlash", flashSeconds);
        // The tables live in a shared instance, so those of an earlier test are dropped first. The
        // species has to be picked after the load, since it is a reference into these tables.
        data::PropsData::Instance().Reset();
        ASSERT_TRUE(data::PropsData::Instance().LoadProps(json::Write(tables)));
        popup = &EvolvePopup::Build(shell::testing::AddMenuCanvas(m_harness->CreateObject("Canvas")));
        const data::Specie& specie = TwoStageSpecie();
        level = specie.Evolutions[1].LevelEvolve - 2;
        popup->ShowPopup(specie.SpecieName, 0, level, [this] { ++closed; });
        m_harness.RunFrames(1);
    }
    // Raises the click event directly, so its effect can be checked without running a frame.
    void Tap() { popup->GetGameObject().GetComponent<shell::ButtonEvents>()->onClick.Invoke(); }
    bool Exploded() const { return popup->m_explosionParticles->IsPlaying(); }

    std::optional<shell::testing::TopBarWorld> m_world;
    engine::TestHarness m_harness;
    EvolvePopup* popup = nullptr;
    int level = 0;
    int closed = 0;
};

TEST_F(EvolvePopupTest, TheNewStageFlashesInAfterTheWait) {
    Open(2.0);
    EXPECT_FALSE(popup->Revealed());
    m_harness.RunFor(1.8);
    EXPECT_FALSE(popup->Revealed());
    // 1.8 s stays short of the wait of 2 s, and 0.3 s more makes 2.1 s and passes it.
    m_harness.RunFor(0.3);
    EXPECT_TRUE(popup->Revealed());
    EXPECT_TRUE(Exploded());
}

TEST_F(EvolvePopupTest, ATapCutsTheWaitWithoutTheExplosionAndOnlyATapAfterTheFlashCloses) {
    Open(2.0);
    m_harness.RunFor(0.5);
    Tap();
    // The wait is still running at 0.5 s, so this tap only brings the reveal forward and must not
    // reach the close callback.
    EXPECT_EQ(closed, 0);
    m_harness.RunFrames(2);
    EXPECT_TRUE(popup->Revealed());
    EXPECT_FALSE(Exploded());
    EXPECT_TRUE(popup->GetGameObject().ActiveSelf());
    Tap();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(popup->GetGameObject().ActiveSelf());
}

TEST_F(EvolvePopupTest, ANegativeWaitShowsTheNewStageAtOnce) {
    Open(-1.0);
    EXPECT_TRUE(popup->Revealed());
}

TEST(BTN_Feed_Script, APressBouncesTheButtonBackToRestEvenWhenPressedMidBounce) {
    engine::TestHarness harness;
    engine::GameObject& button = harness->CreateObject("BTN_Feed");
    // A rest scale other than 1 shows that the bounce works from the button's own scale.
    button.SetLocalScale({2.f, 2.f, 1.f});
    BTN_Feed_Script& press = button.AddComponent<BTN_Feed_Script>();
    press.m_parent = button;
    engine::ParticleSettings settings;
    // Neither looping nor playing on its own, so the particles seen playing after the press were
    // started by it.
    settings.loop = false;
    settings.playOnAwake = false;
    press.m_particleSystem01 = button.CreateChild("VFX").AddComponent<engine::ParticleSystem>(settings);
    press.OnClick();
    EXPECT_TRUE(press.m_particleSystem01->IsPlaying());
    EXPECT_FLOAT_EQ(press.m_particleSystem01->Settings().startSize, 1.f);
    harness.RunFor(0.1);
    // 0.1 s into the bounce the button is at about 1.9, 5% below its rest scale of 2.
    EXPECT_NEAR(button.LocalScale().x, 1.9f, 0.02f);
    press.OnClick();
    // The second press first puts the scale back to 2. Starting from 1.9 instead would make that
    // the new rest, and repeated presses would shrink the button.
    EXPECT_FLOAT_EQ(button.LocalScale().x, 2.f);
    harness.RunFor(0.5);
    EXPECT_NEAR(button.LocalScale().x, 2.f, 1e-3f);
    EXPECT_NEAR(button.LocalScale().y, 2.f, 1e-3f);
}

}  // namespace
}  // namespace collection
