/*
 * Checks the card that opens over a creature: what it shows for allies, enemies and minions, and
 * when it opens, closes and listens. CardRig loads the fixture tables with one added species,
 * builds the card from its template and places a fake creature on the canvas. A test first assigns
 * the creature's model, then calls FillAlienData, which reads that model and the species' row, and
 * last reads the labels, sprites and sections of the view. The closing tests work through the
 * fake's onDie event, whose listener count tells whether the card is still subscribed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "battle/rules/GameAlienModel.h"
#include "battle/view/AlienTooltipController.h"
#include "battle/view/AlienTooltipTarget.h"
#include "battle/view/AlienTooltipView.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/ReferenceVault.h"
#include "battleview/BattleViewRig.h"
#include "data/TablesFixture.h"
#include "engine/Event.h"
#include "shell/LocKit.h"
#include "json/Json.h"

namespace battleview_test {
namespace {

using battle::GameAlienModel;
using battle::GroupType;
using board::ElementType;

// Stands in for a creature on screen.
class FakeCreature : public engine::Component, public battle::AlienTooltipTarget {
public:
    // Hands out the public model by reference, so a test must assign the model before
    // FillAlienData for the card to read it.
    const GameAlienModel& GetAlienModel() const override { return model; }
    engine::Vector3 GetTooltipPosition() const override { return GetGameObject().Position(); }
    // The card's handler goes straight into onDie, so a test can play the death with Invoke and
    // see from Count how many subscriptions are open.
    engine::EventToken AddAlienDieListener(std::function<void()> handler) override {
        return onDie.Add(std::move(handler));
    }
    void RemoveAlienDieListener(engine::EventToken token) override { onDie.Remove(token); }

    GameAlienModel model;
    engine::Event<> onDie;
};

// The fixture tables with one more species, the minion row "Bug_r".
std::string TablesWithABug() {
    const json::Value& tables = data::testing::FixtureTables();
    // Row 99 starts as species row 1 and differs only in its Evolutions, cut down to the first
    // stage under the name "Bug_r". Whatever else the card looks up for the minion is therefore
    // row 1's data.
    json::Value bug = tables["Aliens"]["1"];
    json::Value stage = bug["Evolutions"][0];
    stage.Set("Name", json::Value("Bug_r"));
    bug.Set("Evolutions", json::Value::MakeArray({stage}));
    json::Value aliens = data::testing::With(tables["Aliens"], "99", bug);
    // Two replacements, from the inside out: the species list with row 99 goes back under
    // "Aliens". The result is written out as text because the rig loads its tables from a
    // document, not from a json::Value.
    return json::Write(data::testing::With(tables, "Aliens", aliens));
}

// The card from its template, with the scene registry holding the creature looks.
class CardRig : public BattleViewRig {
public:
    // The base constructor loads the tables and registers the templates before this body runs, and
    // Instantiate below throws if the card's path is not registered.
    CardRig() : BattleViewRig(TablesWithABug()) {
        engine::GameObject& vaultObject = Rect("ReferenceVault", {}, {});
        vault = &vaultObject.AddComponent<battle::ReferenceVault>();
        vault->m_alienResources = battle::BattleTemplates::AddGameAlienResources(vaultObject);
        card = Instantiate(battle::BattleTemplates::k_alienTooltipPath, canvas)
                   .GetComponent<battle::AlienTooltipController>();
        view = card->m_alienTooltipView.Get();
        engine::GameObject& creatureObject = Rect("CNT_Alien", {-150.f, 300.f}, {200.f, 200.f});
        creature = &creatureObject.AddComponent<FakeCreature>();
        const auto texts = shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json"));
        if (!texts) throw std::runtime_error(texts.Message());
        // Comes after the fixture's texts, which lack this key. The row is named "Bug_r" but the
        // key is "Bug", so the title "Beetle" appears only if the card looks a minion up by its
        // kind and not by its full name.
        shell::LocKit::Instance().AddKey("Bug", "Beetle");
        Frames(1);
    }

    bool Shown() { return card->m_parentGO->ActiveSelf(); }
    // The path starts at m_parentGO and the result is dereferenced at once, so it has to name a
    // child that the card's template really has; renaming a section there means changing the paths
    // here.
    engine::GameObject& Section(const char* path) { return *card->m_parentGO->FindChild(path); }

    battle::ReferenceVault* vault = nullptr;
    battle::AlienTooltipController* card = nullptr;
    battle::AlienTooltipView* view = nullptr;
    FakeCreature* creature = nullptr;
};

// A living creature with numbers that tell the fields apart: the card must show 120, the current
// energy, and not the total 260. UltimateType keeps its default, so the different ultimate icons
// expected for Cindrel and Sproutle come from their species.
GameAlienModel Creature(std::string name, std::string specie, ElementType element, GroupType side) {
    GameAlienModel model;
    model.Name = std::move(name);
    model.SpecieName = std::move(specie);
    model.AlienType = element;
    model.GroupType = side;
    model.Alive = true;
    model.Level = 4;
    model.Attack = 30;
    model.TotalEnergy = 260;
    model.CurrentEnergy = 120;
    model.UltimatePower = 140;
    return model;
}

// One card to fill and what it must show. The name becomes part of the test's name, so it has to
// be unique and made of letters and digits. Both icons are expected even where their section is
// hidden: the ally row has weaknessShown false and still names "CreatureIconWater".
struct CardCase {
    std::string name;
    GameAlienModel model;
    std::string title;
    std::string energy;
    bool weaknessShown;
    std::string weaknessIcon;
    bool ultimateShown;
    std::string ultimateIcon;
};

class CreatureCard : public testing::TestWithParam<CardCase> {};

TEST_P(CreatureCard, ShowsTheCreatureAndForAnEnemyWhatBeatsIt) {
    const CardCase& row = GetParam();
    CardRig rig;
    rig.creature->model = row.model;
    rig.card->FillAlienData(*rig.creature);

    // Stops the test here if no card opened, as the checks below would only read a card that was
    // not filled.
    ASSERT_TRUE(rig.Shown());
    EXPECT_EQ(rig.card->m_parentGO->Position(), rig.creature->GetGameObject().Position());
    EXPECT_EQ(rig.view->m_nameText->Text(), row.title);
    // The model counts levels from zero and the card from one: Level 4 reads "Level 5".
    EXPECT_EQ(rig.view->m_level->Text(), "Level 5");
    EXPECT_EQ(rig.view->m_energyText->Text(), row.energy);
    EXPECT_EQ(rig.view->m_attackText->Text(), "30");
    EXPECT_EQ(rig.Section("IMG_Frame/CNT_Weakness").ActiveSelf(), row.weaknessShown);
    // Despite its name, m_elementSprite holds the element that beats the creature, Water for a
    // Fire one; the creature's own element is in m_tittleElementSprite, checked next.
    EXPECT_EQ(BattleViewRig::SpriteName(rig.view->m_elementSprite.Get()), row.weaknessIcon);
    EXPECT_EQ(BattleViewRig::SpriteName(rig.view->m_tittleElementSprite.Get()),
              row.model.AlienType == ElementType::Count
                  ? ""
                  : "CreatureIcon" + data::PropsData::ElementName(row.model.AlienType));
    EXPECT_EQ(rig.Section("IMG_Frame/CNT_Ultimate").ActiveSelf(), row.ultimateShown);
    EXPECT_EQ(BattleViewRig::SpriteName(rig.view->m_ultimateImage.Get()), row.ultimateIcon);
}

// Takes the model by value, so the change touches only this copy and a case can be written as a
// single expression in the table below.
GameAlienModel With(GameAlienModel model, const std::function<void(GameAlienModel&)>& change) {
    change(model);
    return model;
}

// Cindrel is a Fire area attacker with the slow ultimate, Sproutle a Plant area healer.
INSTANTIATE_TEST_SUITE_P(
    AlienTooltipView, CreatureCard,
    testing::Values(CardCase{"AllyWithoutWeakness", Creature("Cindrel", "Cindrel", ElementType::Fire, GroupType::Ally),
                             "Cindrel", "120", false, "CreatureIconWater", true, "UltimateAttackArea"},
                    CardCase{"PlantEnemyBeatenByFire",
                             Creature("Sproutle", "Sproutle", ElementType::Plant, GroupType::Enemy), "Sproutle", "120",
                             true, "CreatureIconFire", true, "UltimateHealArea"},
                    CardCase{"MinionTitledByItsKind", Creature("Bug_r", "Bug_r", ElementType::Fire, GroupType::Enemy),
                             "Beetle", "120", true, "CreatureIconWater", true, "UltimateAttackArea"},
                    CardCase{"NegativeEnergyShowsZero",
                             With(Creature("Cindrel", "Cindrel", ElementType::Fire, GroupType::Ally),
                                  [](GameAlienModel& m) { m.CurrentEnergy = -20; }),
                             "Cindrel", "0", false, "CreatureIconWater", true, "UltimateAttackArea"},
                    CardCase{"NoUltimateSectionAtPowerZero",
                             With(Creature("Cindrel", "Cindrel", ElementType::Fire, GroupType::Enemy),
                                  [](GameAlienModel& m) { m.UltimatePower = 0; }),
                             "Cindrel", "120", true, "CreatureIconWater", false, "UltimateAttackArea"},
                    CardCase{"UnknownElementHasNoWeaknessIcon",
                             With(Creature("Cindrel", "Cindrel", ElementType::Fire, GroupType::Enemy),
                                  [](GameAlienModel& m) { m.AlienType = ElementType::Count; }),
                             "Cindrel", "120", true, "", true, "UltimateAttackArea"}),
    [](const testing::TestParamInfo<CardCase>& info) { return info.param.name; });

TEST(AlienTooltipView, FillsUltimateNumbersTypeAndSpeed) {
    CardRig rig;
    rig.creature->model = Creature("Cindrel", "Cindrel", ElementType::Fire, GroupType::Enemy);
    // Differs on purpose from Cindrel's own area attack, so the type text can only have come from
    // the model, while the speed still comes from the species.
    rig.creature->model.UltimateType = battle::UltimateType::SingleHeal;
    rig.card->FillAlienData(*rig.creature);
    // UltimatePower fills two labels: its 140 is both the cost and the power.
    EXPECT_EQ(rig.view->m_ultCostText->Text(), "140");
    EXPECT_EQ(rig.view->m_ultPowerText->Text(), "140");
    EXPECT_EQ(rig.view->m_ultTypeText->Text(), "SingleHeal") << "the creature's own type";
    EXPECT_EQ(rig.view->m_ultSpeedText->Text(), "Slow") << "the species' speed, translated";
}

TEST(AlienTooltipController, ClosesWhenItsCreatureDiesAndTheLaterReleaseChangesNothing) {
    CardRig rig;
    rig.creature->model = Creature("Cindrel", "Cindrel", ElementType::Fire, GroupType::Enemy);
    rig.card->FillAlienData(*rig.creature);
    ASSERT_TRUE(rig.Shown());
    EXPECT_EQ(rig.creature->onDie.Count(), 1u);

    // The listener is gone by the time Invoke returns, so the card gives up its subscription while
    // its own handler is being called.
    rig.creature->onDie.Invoke();
    EXPECT_FALSE(rig.Shown());
    EXPECT_FALSE(rig.card->m_currentAlienShowed);
    EXPECT_EQ(rig.creature->onDie.Count(), 0u) << "the card no longer listens";

    // The release that follows a death finds no current creature and must neither fail nor open
    // the card again; the second Invoke then shows that no handler is left to react.
    rig.card->ShowTooltip(false);
    EXPECT_FALSE(rig.Shown());
    rig.creature->onDie.Invoke();
    EXPECT_FALSE(rig.Shown());
}

TEST(AlienTooltipController, AReleaseClosesTheCardAndStopsListening) {
    CardRig rig;
    rig.creature->model = Creature("Cindrel", "Cindrel", ElementType::Fire, GroupType::Ally);
    rig.card->FillAlienData(*rig.creature);
    // Opening again for the same creature must not leave a second handler behind, or one release
    // would not bring the count back to zero.
    rig.card->FillAlienData(*rig.creature);
    EXPECT_EQ(rig.creature->onDie.Count(), 1u) << "one listener however often the card opens";
    rig.card->ShowTooltip(false);
    EXPECT_FALSE(rig.Shown());
    EXPECT_EQ(rig.creature->onDie.Count(), 0u);
}

TEST(AlienTooltipController, ASpeciesTheCatalogueLacksOpensNoCard) {
    CardRig rig;
    // No row of the tables is named "Stranger". The card must give up before it subscribes or
    // remembers the creature, so that the release below has nothing to undo.
    rig.creature->model = Creature("Stranger", "Stranger", ElementType::Fire, GroupType::Enemy);
    rig.card->FillAlienData(*rig.creature);
    EXPECT_FALSE(rig.Shown());
    EXPECT_FALSE(rig.card->m_currentAlienShowed);
    EXPECT_EQ(rig.creature->onDie.Count(), 0u);
    rig.card->ShowTooltip(false);
    EXPECT_FALSE(rig.Shown());
}

}  // namespace
}  // namespace battleview_test
