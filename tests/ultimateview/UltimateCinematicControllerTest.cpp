/*
 * Checks the card shown for an ultimate: which creature images it prepares, how it is mirrored and
 * dressed for each side, and how its animator is timed. The fixture builds the card by hand and
 * wires the controller's fields, since no scene is loaded here. The order of use is to load the
 * times into the shared PropsData, prepare the images with InstantiateAliens, then call Show and
 * finally Hide. Show answers the card's total length, and the frames run afterwards reveal when
 * the animator changes speed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestNames.h"
#include "alienview/AlienRig.h"
#include "battle/rules/CombatSnapshot.h"
#include "battle/view/UltimateCinematicController.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/effects/AnimatorController.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "json/Json.h"

namespace battle {
namespace {

using alienview_test::AlienRig;

// The artwork tables with the cinematic's intro, hold and exit times; an
// unset time is left out of the tables.
void LoadCinematicTimes(std::optional<float> intro, std::optional<float> hold, std::optional<float> exit) {
    json::Value tables;
    ASSERT_TRUE(json::Read(testing::TablesWithArtworkSpecies(), tables));
    json::Value gameplay = tables["Gameplay"];
    // Sets one entry of the Gameplay table or, for an unset time, removes it, so that a missing
    // key can be told from a zero. An ASSERT that fails in here leaves only this lambda, not the
    // whole helper.
    const auto put = [&gameplay](const char* key, std::optional<float> value) {
        if (!value) {
            gameplay = data::testing::Without(gameplay, key);
            return;
        }
        json::Value entry;
        const std::string number = std::to_string(*value);
        // Both fields carry the same number, so the result does not depend on which of them is
        // read.
        ASSERT_TRUE(json::Read("{\"Value\":" + number + ",\"Pollo\":" + number + "}", entry));
        gameplay.Set(key, entry);
    };
    put("k_ultimateIntroAnimationTime", intro);
    put("k_ultimateCinematicTime", hold);
    put("k_ultimateExitAnimationTime", exit);
    // PropsData is one shared instance: the times stay in force after this call, so a test must
    // load its own before Show.
    const auto loaded = data::PropsData::Instance().LoadProps(json::Write(data::testing::With(tables, "Gameplay", gameplay)));
    ASSERT_TRUE(loaded) << loaded.Message();
}

// The card as the battle scene lays it out: the controller's object holding
// the mirrored container with the images' parent, the two images and an
// animator that runs "Intro" into "Idle" and leaves for "Exit" on its trigger.
class Cinematic : public ::testing::Test {
protected:
    Cinematic() {
        engine::GameObject& root = m_rig.Engine().CreateObject("UltimateCinematic");
        cinematic = &root.AddComponent<UltimateCinematicController>();
        engine::GameObject& container = root.CreateChild("Container");
        cinematic->m_container = container;
        aliens = &container.CreateChild("Aliens");
        cinematic->m_aliensContainer = *aliens;
        cinematic->m_background = container.CreateChild("Background").AddComponent<engine::Image>();
        cinematic->m_top = container.CreateChild("Top").AddComponent<engine::Image>();
        // Each side and layer gets a material of its own, so that the later comparisons can catch
        // a wrong pick.
        for (auto* material : {&cinematic->m_allyBottom, &cinematic->m_enemyBottom, &cinematic->m_allyTop,
                               &cinematic->m_enemyTop}) {
            *material = std::make_shared<engine::Material>("Material " + std::to_string(material - &cinematic->m_allyBottom));
        }
        animator = &root.AddComponent<engine::Animator>();
        // Each state lasts 1 s at speed 1, so playing one in t seconds takes a speed of 1 / t: an
        // exit of 0.5 s needs 2. The empty source name lets "Exit" be entered from whichever state
        // is running.
        animator->SetController(std::make_shared<engine::AnimatorController>(
            "Cinematic",
            std::vector<engine::AnimatorState>{{"Intro", 1.f, false, {}}, {"Idle", 1.f, true, {}}, {"Exit", 1.f, false, {}}},
            std::vector<engine::AnimatorTransition>{{"Intro", "Idle", "", 1.f}, {"", "Exit", "Exit", std::nullopt}}));
        cinematic->m_animator = *animator;
        // The card starts hidden, so the test can see that it is Show that turns it on.
        root.SetActive(false);
        m_rig.Frames(1);
    }

    // A creature with an ultimate unless `power` is 0.
    static AlienSnapshot Entry(std::string name, int power = 140) {
        AlienSnapshot entry;
        entry.alienModel = AlienRig::Model();
        entry.alienModel.Name = std::move(name);
        entry.alienModel.UltimatePower = power;
        return entry;
    }

    std::size_t LiveImages() const {
        std::size_t count = 0;
        // A destroyed child can stay in the list until a later frame, so those pending are left
        // out.
        for (engine::GameObject* child : aliens->Children()) count += child->IsDestroyPending() ? 0 : 1;
        return count;
    }

    AlienRig m_rig;
    UltimateCinematicController* cinematic = nullptr;
    engine::GameObject* aliens = nullptr;
    engine::Animator* animator = nullptr;
};

TEST_F(Cinematic, OneHiddenImagePerNamedCreatureWithAnUltimateAndNoneOfAnEarlierCall) {
    cinematic->InstantiateAliens({Entry("Craby"), Entry("Craby"), Entry("Crabnite", 0)});
    m_rig.Frames(1);
    // Images are keyed by name: the second Craby adds none, and Crabnite has no ultimate power, so
    // three entries leave one image.
    ASSERT_EQ(cinematic->m_aliens.size(), 1u);
    ASSERT_TRUE(cinematic->m_aliens.contains("Craby"));
    EXPECT_EQ(LiveImages(), 1u);
    EXPECT_FALSE(cinematic->m_aliens.at("Craby")->ActiveSelf());

    // Kept only to compare addresses. The next InstantiateAliens discards this image, so the
    // pointer must not be followed after it.
    engine::GameObject* first = cinematic->m_aliens.at("Craby").Get();
    cinematic->InstantiateAliens({Entry("Craby"), Entry("Crabeon")});
    m_rig.Frames(1);
    EXPECT_EQ(cinematic->m_aliens.size(), 2u);
    EXPECT_EQ(LiveImages(), 2u);
    for (engine::GameObject* child : aliens->Children()) EXPECT_NE(child, first);
}

struct ShowRow {
    std::string name;
    std::optional<float> intro, hold, exit;
    bool isAlly;
    // Intro + hold + exit, with an unset time counted as 0: 0.2 + 1 + 0.5 = 1.7.
    float expectedTotal;
    const char* firstState;    // the state right after Show
    float exitSpeed;           // the animator's speed after intro + hold
};

class CinematicShow : public Cinematic, public ::testing::WithParamInterface<ShowRow> {};

TEST_P(CinematicShow, MirrorsBySideTimesTheAnimatorAndAnswersItsTotal) {
    const ShowRow& row = GetParam();
    LoadCinematicTimes(row.intro, row.hold, row.exit);
    cinematic->InstantiateAliens({Entry("Craby")});
    m_rig.Frames(1);

    // "Nobody" has no image: the card still shows, mirrored by side.
    const float total = cinematic->Show(row.isAlly ? "Craby" : "Nobody", row.isAlly);
    EXPECT_FLOAT_EQ(total, row.expectedTotal);
    EXPECT_TRUE(cinematic->GetGameObject().ActiveSelf());
    // Ally rows ask for "Craby" and enemy rows for "Nobody", so the image is on exactly when the
    // row is an ally's.
    EXPECT_EQ(cinematic->m_aliens.at("Craby")->ActiveSelf(), row.isAlly);
    EXPECT_EQ(cinematic->m_container->LocalScale(), (engine::Vector3{row.isAlly ? 1.f : -1.f, 1.f, 1.f}));
    EXPECT_EQ(cinematic->m_background->SharedMaterial(), row.isAlly ? cinematic->m_allyBottom : cinematic->m_enemyBottom);
    EXPECT_EQ(cinematic->m_top->SharedMaterial(), row.isAlly ? cinematic->m_allyTop : cinematic->m_enemyTop);
    m_rig.Frames(1);
    EXPECT_TRUE(animator->CurrentStateInfo().IsName(row.firstState)) << animator->CurrentStateInfo().name;
    // A zero intro has no speed of 1 / intro to compare with; that row starts in "Idle" instead.
    if (row.intro && *row.intro != 0.f) {
        EXPECT_FLOAT_EQ(animator->Speed(), 1.f / *row.intro);
    }

    const float introAndHold = row.intro.value_or(0.f) + row.hold.value_or(0.f);
    // One frame has already run since Show, so the first check falls about one frame before the
    // exit is due and the second about three frames after it. With 0.2 + 1 that is near 1.18 s and
    // 1.25 s, which pins the change to a narrow window.
    m_rig.RunFor(introAndHold - 2.0 / 60.0);
    EXPECT_NE(animator->Speed(), row.exitSpeed);
    m_rig.RunFor(4.0 / 60.0);
    EXPECT_FLOAT_EQ(animator->Speed(), row.exitSpeed);

    cinematic->Hide();
    EXPECT_FALSE(cinematic->GetGameObject().ActiveSelf());
    // Hide turns off the creature's image as well as the card, or it would still be on when
    // another creature's card is shown.
    EXPECT_FALSE(cinematic->m_aliens.at("Craby")->ActiveSelf());
}

// An exit of 0.5 s gives speed 2. A zero or missing exit gives speed 0, which holds the animator
// still, and adds nothing to the total.
INSTANTIATE_TEST_SUITE_P(
    Times, CinematicShow,
    ::testing::Values(ShowRow{"AllyCard", 0.2f, 1.f, 0.5f, true, 1.7f, "Intro", 2.f},
                      ShowRow{"EnemyCardMirrored", 0.2f, 1.f, 0.5f, false, 1.7f, "Intro", 2.f},
                      ShowRow{"NoIntroJumpsToIdle", 0.f, 1.f, 0.5f, true, 1.5f, "Idle", 2.f},
                      ShowRow{"NoExitStandsStill", 0.2f, 1.f, 0.f, true, 1.2f, "Intro", 0.f},
                      ShowRow{"MissingExitReadsZero", 0.2f, 1.f, std::nullopt, false, 1.2f, "Intro", 0.f}),
    testnames::RowName{});

}  // namespace
}  // namespace battle
