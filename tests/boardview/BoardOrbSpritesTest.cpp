/*
 * Looks up orb sprites by element and type through the scene's registry, and checks which registry
 * the static Instance() call answers. The sprite tests share a rig that fills a table by hand,
 * gives it to a registry component and steps one frame so that the table is ready before the first
 * lookup. The last test needs no table: it creates and destroys bare registry components in an
 * engine of its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/view/ReferenceVault.h"
#include "board/view/OrbResources.h"
#include "engine/Engine.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"

namespace {

using board::ElementType;
using board::OrbType;

// The list keeps the order of the element values, Fire 0 to Shadow 4, so the kind "Orb" gives
// Orb_Fire first and Orb_Shadow last.
std::vector<std::shared_ptr<engine::Sprite>> FiveSprites(const std::string& kind) {
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    for (const char* element : {"Fire", "Water", "Plant", "Light", "Shadow"}) {
        sprites.push_back(
            std::make_shared<engine::Sprite>(kind + "_" + element, nullptr, engine::Rect{0.f, 0.f, 100.f, 100.f}));
    }
    return sprites;
}

// The scene's sprite table as the board finds it: through the registry.
class OrbSpritesRig {
public:
    OrbSpritesRig() {
        // Instance() takes no engine, so the rig's engine is made the current one before the tests
        // ask for the registry.
        m_harness->MakeCurrent();
        engine::GameObject& object = m_harness->CreateObject("ReferenceVault");
        board::OrbResources& sprites = object.AddComponent<board::OrbResources>();
        // The third entry repeats BoardOrb under other sprite names: had it replaced the first, a
        // lookup of Fire would answer Other_Fire instead of Orb_Fire.
        sprites.m_orbResources = {{"Orbs", OrbType::BoardOrb, FiveSprites("Orb")},
                                  {"Crosses", OrbType::SpecialCross, FiveSprites("OrbCross")},
                                  {"Orbs again", OrbType::BoardOrb, FiveSprites("Other")}};
        object.AddComponent<battle::ReferenceVault>().m_orbResources = sprites;
        m_harness.Step();  // the table is built when the component starts
    }

    engine::TestHarness m_harness;
};

TEST(OrbResources, AnswersTheSpriteOfATypeAndElementThroughTheRegistry) {
    // Opened before the rig, because the duplicate entry is reported while the rig's constructor
    // builds the table.
    logging::ScopedLogCapture log;
    OrbSpritesRig rig;
    engine::Ref<battle::ReferenceVault> vault = battle::ReferenceVault::Instance();
    ASSERT_TRUE(vault);
    board::OrbResources* sprites = vault->OrbResources();
    ASSERT_NE(sprites, nullptr);
    EXPECT_EQ(sprites->GetOrbSprites(ElementType::Fire, OrbType::BoardOrb)->Name(), "Orb_Fire");
    EXPECT_EQ(sprites->GetOrbSprites(ElementType::Shadow, OrbType::SpecialCross)->Name(), "OrbCross_Shadow");
    // A second entry of one type is refused; the first one stays.
    EXPECT_EQ(sprites->GetOrbSprites(ElementType::Plant, OrbType::BoardOrb)->Name(), "Orb_Plant");
    EXPECT_TRUE(log.Contains("OrbResources: a second entry for orb type 0 (Orbs again) is ignored"));
}

TEST(OrbResources, AnElementOrTypeOutsideTheTableHasNoSprite) {
    OrbSpritesRig rig;
    const board::OrbResources* sprites = battle::ReferenceVault::Instance()->OrbResources();
    // Opened after the rig, so the duplicate's message is not captured and the four failed lookups
    // alone make up the four entries.
    logging::ScopedLogCapture log;
    // An orb of a colour the tables do not know falls as element Count.
    EXPECT_EQ(sprites->GetOrbSprites(ElementType::Count, OrbType::BoardOrb), nullptr);
    EXPECT_EQ(sprites->GetOrbSprites(static_cast<ElementType>(-1), OrbType::BoardOrb), nullptr);
    // The rig's table has no entry for this type, so the lookup fails on the type although Fire is
    // a known element.
    EXPECT_EQ(sprites->GetOrbSprites(ElementType::Fire, OrbType::SpecialColorBomb), nullptr);
    EXPECT_EQ(sprites->GetOrbSprites(ElementType::Fire, OrbType::Count), nullptr);
    EXPECT_EQ(log.Entries().size(), 4u);
    // Five sprites take the places 0 to 4, so element 5 is the first one past the end.
    EXPECT_TRUE(log.Contains("OrbResources: no sprite for orb type 0 and element 5"));
}

TEST(ReferenceVault, InstanceIsTheLastCreatedAndNoneOnceDestroyed) {
    engine::TestHarness harness;
    harness->MakeCurrent();
    EXPECT_FALSE(battle::ReferenceVault::Instance());
    battle::ReferenceVault& first = harness->CreateObject("First").AddComponent<battle::ReferenceVault>();
    EXPECT_EQ(battle::ReferenceVault::Instance().Get(), &first);
    battle::ReferenceVault& second = harness->CreateObject("Second").AddComponent<battle::ReferenceVault>();
    EXPECT_EQ(battle::ReferenceVault::Instance().Get(), &second);
    harness->Destroy(&second.GetGameObject());
    harness.Step();
    // The first registry has not been destroyed, yet Instance() does not fall back to it.
    EXPECT_FALSE(battle::ReferenceVault::Instance());
}

}  // namespace
