/*
 * Checks the texts that float up from a creature when it is hit or gains energy. InGameTextManager
 * takes them from a pool that Init creates; a shown text grows and rises by tweens for its
 * duration, then is hidden and free for use again. The cases cover look and motion of each kind of
 * text, the choice between strong, weak and no effectiveness text, and the life of the pool. The
 * multipliers behind that choice are published through ElementTypeDamageCalculator and have to be
 * set before ShowHitTexts; the last test gets them from a real start-up instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/ElementTypeDamageCalculator.h"
#include "battle/rules/TablesElementMultipliers.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/InGameTextManager.h"
#include "battleview/BattleViewRig.h"
#include "data/PropsData.h"
#include "devbackend/TestBackend.h"
#include "engine/tween/TweenManager.h"
#include "platform/ScopedTempFolder.h"
#include "support/GameRun.h"
#include "json/DateTime.h"

namespace battleview_test {
namespace {

using battle::InGameTextManager;
using board::ElementType;

// The scene's text manager over a 100 x 200 creature, initialised.
class TextsRig : public BattleViewRig {
public:
    TextsRig() {
        creature = &Rect("Creature", {120.f, -300.f}, {100.f, 200.f});
        manager = &battle::BattleTemplates::AddInGameTextManager(Rect("Texts", {}, {1080.f, 1920.f}));
        manager->Init();
        Frames(1);
    }

    // Needs an Init first, because m_poolText holds no value until then.
    engine::GameObject& Container() { return *manager->m_poolText->GetContainer(); }
    // Collected anew on each call, as the pool can grow; free texts are included, since they stay
    // in the container while hidden.
    std::vector<engine::Label*> Texts() {
        std::vector<engine::Label*> texts;
        for (engine::GameObject* text : Container().Children()) texts.push_back(text->GetComponent<engine::Label>());
        return texts;
    }
    std::vector<engine::Label*> ShownTexts() {
        std::vector<engine::Label*> shown;
        for (engine::Label* text : Texts()) {
            if (text->GetGameObject().ActiveSelf()) shown.push_back(text);
        }
        return shown;
    }
    // Lists the strings in the container's child order, which is what lets the hit cases expect
    // the effectiveness before the damage.
    std::vector<std::string> ShownStrings() {
        std::vector<std::string> strings;
        for (engine::Label* text : ShownTexts()) strings.push_back(text->Text());
        return strings;
    }

    engine::GameObject* creature = nullptr;
    InGameTextManager* manager = nullptr;
};

// A floating text is two labels: the outer one carries the shadow material and its first child the
// front one, and both must have the same string.
engine::Label& MainLabel(engine::Label& text) { return *text.GetGameObject().Child(0)->GetComponent<engine::Label>(); }

struct TextCase {
    std::string name;
    // Calls the manager method under test, so one test body can serve all kinds of text.
    std::function<void(InGameTextManager&, engine::GameObject&)> show;
    std::string text;
    std::string look;                            // the materials' kind
    float startScale, endScale, duration, rise;  // the fixture's Gameplay values
};

class FloatingText : public testing::TestWithParam<TextCase> {};

TEST_P(FloatingText, TakesItsLookGrowsAndRisesOverItsDurationThenHides) {
    const TextCase& row = GetParam();
    TextsRig rig;
    row.show(*rig.manager, *rig.creature);

    const std::vector<engine::Label*> shown = rig.ShownTexts();
    // Has to stop the test, because front() on an empty vector is undefined.
    ASSERT_EQ(shown.size(), 1u);
    engine::Label& text = *shown.front();
    engine::GameObject& object = text.GetGameObject();
    EXPECT_EQ(text.Text(), row.text);
    EXPECT_EQ(MainLabel(text).Text(), row.text);
    EXPECT_EQ(text.FontSharedMaterial()->Name(), "FloatingText" + row.look + "Shadow");
    EXPECT_EQ(MainLabel(text).FontSharedMaterial()->Name(), "FloatingText" + row.look);
    EXPECT_EQ(object.Position(), rig.creature->Position());
    EXPECT_EQ(object.UiRectSize(), (engine::Vector2{100.f, 200.f}));
    EXPECT_FLOAT_EQ(object.LocalScale().x, row.startScale);
    EXPECT_FLOAT_EQ(object.LocalScale().y, row.startScale);
    // Read after the text was placed on the creature, so that the rise is measured from there: a
    // damage text has to end 50 above this value.
    const float startY = object.LocalPosition().y;

    // Two frames before the end the text must still be visible and smaller than its final scale;
    // the next two frames finish it. Hiding leaves the last scale and height on the object, so
    // both can be read afterwards.
    rig.RunFor(row.duration - 2 * BattleViewRig::k_frame);
    EXPECT_TRUE(object.ActiveSelf()) << "still rising";
    EXPECT_LT(object.LocalScale().x, row.endScale);
    rig.RunFor(2 * BattleViewRig::k_frame);
    EXPECT_FALSE(object.ActiveSelf()) << "hidden, back in the pool";
    EXPECT_FLOAT_EQ(object.LocalScale().x, row.endScale);
    EXPECT_NEAR(object.LocalPosition().y, startY + row.rise, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    InGameTextManager, FloatingText,
    testing::Values(
        TextCase{"StrongAboveTheNeutralMultiplier",
                 [](InGameTextManager& m, engine::GameObject& c) {
                     m.ShowAttackEffectiveText(c, {}, 1.5f, ElementType::Water);
                 },
                 "Strong!", "Strong", 1.0f, 1.6f, 0.9f, 60.f},
        TextCase{"WeakAtTheNeutralMultiplier",
                 [](InGameTextManager& m, engine::GameObject& c) {
                     // Exactly 1.0 already counts as weak here, since this method has no wording
                     // for a neutral hit; leaving the text out in that case is up to ShowHitTexts.
                     m.ShowAttackEffectiveText(c, {}, 1.0f, ElementType::Fire);
                 },
                 "Weak!", "Weak", 0.8f, 1.2f, 0.8f, 40.f},
        TextCase{"WeakBelowIt",
                 [](InGameTextManager& m, engine::GameObject& c) {
                     m.ShowAttackEffectiveText(c, {}, 0.5f, ElementType::Fire);
                 },
                 "Weak!", "Weak", 0.8f, 1.2f, 0.8f, 40.f},
        TextCase{"Damage",
                 [](InGameTextManager& m, engine::GameObject& c) { m.ShowDamageText(c, {}, 37, ElementType::Fire); },
                 "-37", "Damage", 1.0f, 1.4f, 0.8f, 50.f},
        TextCase{"NoDamage",
                 [](InGameTextManager& m, engine::GameObject& c) { m.ShowDamageText(c, {}, 0, ElementType::Fire); },
                 "-0", "Damage", 1.0f, 1.4f, 0.8f, 50.f},
        TextCase{"WholeGain", [](InGameTextManager& m, engine::GameObject& c) { m.ShowAbsortionText(c, {}, 2.f); },
                 "+2", "Absorb", 0.9f, 1.3f, 0.7f, 45.f},
        TextCase{"HalfGain", [](InGameTextManager& m, engine::GameObject& c) { m.ShowAbsortionText(c, {}, 2.5f); },
                 "+2.5", "Absorb", 0.9f, 1.3f, 0.7f, 45.f},
        TextCase{"ThirdGainSevenDigits",
                 [](InGameTextManager& m, engine::GameObject& c) { m.ShowAbsortionText(c, {}, 1.f / 3.f); },
                 "+0.3333333", "Absorb", 0.9f, 1.3f, 0.7f, 45.f}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

struct HitCase {
    std::string name;
    ElementType attacker, defender;
    std::vector<std::string> texts;
};

class HitTexts : public testing::TestWithParam<HitCase> {};

// The fixture tables: Water on Fire 1.5 ("strong"), Fire on Fire 1 ("normal"), Fire on Water 0.5 ("weak").
TEST_P(HitTexts, ShowTheEffectivenessOnlyWhereTheMultiplierIsNotNeutral) {
    const HitCase& row = GetParam();
    TextsRig rig;
    // The rig loads the tables but publishes no multipliers, so they are set here, before
    // ShowHitTexts asks for them. The rig's destructor takes them back, which keeps them out of
    // the next test.
    battle::ElementTypeDamageCalculator::SetTables(
        std::make_shared<battle::TablesElementMultipliers>(data::PropsData::Instance().Tables()));
    rig.manager->ShowHitTexts(*rig.creature, {}, 42, row.attacker, row.defender);
    EXPECT_EQ(rig.ShownStrings(), row.texts);
}

// Damage is 42 in each row and only the pair of elements varies. An unknown attacker counts as
// multiplier 1, so its hit shows the damage alone.
INSTANTIATE_TEST_SUITE_P(
    InGameTextManager, HitTexts,
    testing::Values(HitCase{"Strong", ElementType::Water, ElementType::Fire, {"Strong!", "-42"}},
                    HitCase{"Neutral", ElementType::Fire, ElementType::Fire, {"-42"}},
                    HitCase{"Weak", ElementType::Fire, ElementType::Water, {"Weak!", "-42"}},
                    HitCase{"UnknownElementIsNeutral", ElementType::Count, ElementType::Fire, {"-42"}}),
    [](const testing::TestParamInfo<HitCase>& info) { return info.param.name; });

TEST(InGameTextManager, KeepsFortyTextsReadyAndGrowsByOneWhenEveryTextIsInUse) {
    TextsRig rig;
    ASSERT_EQ(rig.Texts().size(), 40u);
    EXPECT_TRUE(rig.ShownTexts().empty());
    EXPECT_EQ(rig.Container().Parent(), &rig.manager->GetGameObject());

    // No frame passes between the calls, so no text can finish and be used again: the first 40
    // empty the pool and the 41st makes it grow.
    for (int i = 0; i < 41; ++i) rig.manager->ShowDamageText(*rig.creature, {}, i, ElementType::Fire);
    EXPECT_EQ(rig.Texts().size(), 41u);
    EXPECT_EQ(rig.ShownTexts().size(), 41u);

    // Longer than the 0.8 s of a damage text, so all 41 have been hidden and are free.
    rig.RunFor(1.0);
    EXPECT_TRUE(rig.ShownTexts().empty());
    rig.manager->ShowDamageText(*rig.creature, {}, 1, ElementType::Fire);
    EXPECT_EQ(rig.Texts().size(), 41u) << "the grown pool keeps its size and reuses its texts";
}

TEST(InGameTextManager, ASecondInitDestroysTheRisingTextsWithTheirTweens) {
    TextsRig rig;
    rig.manager->ShowDamageText(*rig.creature, {}, 5, ElementType::Fire);
    rig.manager->ShowAbsortionText(*rig.creature, {}, 2.f);
    rig.RunFor(0.2);
    // A Ref turns empty once its object is destroyed, which is how the old pool's end is seen
    // below.
    engine::Ref<engine::GameObject> oldContainer(&rig.Container());
    engine::TweenManager& tweens = engine::TweenManager::Of(rig.Engine());
    // Two texts with two tweens each. At 0.2 s neither is done, as the shorter one, the absorption
    // text, lasts 0.7 s.
    ASSERT_EQ(tweens.ActiveCount(), 4u);

    rig.manager->Init();
    // The tweens have to be gone as soon as Init returns, before the next frame could move or hide
    // a destroyed text; the old container itself is checked one frame later.
    EXPECT_EQ(tweens.ActiveCount(), 0u) << "no rise of an old text ends";
    rig.Frames(1);
    EXPECT_FALSE(oldContainer) << "the old pool is gone";
    EXPECT_EQ(rig.Texts().size(), 40u);
    EXPECT_TRUE(rig.ShownTexts().empty());
}

TEST(InGameTextManager, AskedForATextBeforeInitShowsNothing) {
    // Uses the plain rig because TextsRig calls Init in its constructor.
    BattleViewRig rig;
    engine::GameObject& creature = rig.Rect("Creature", {}, {100.f, 200.f});
    InGameTextManager& manager = battle::BattleTemplates::AddInGameTextManager(rig.Rect("Texts", {}, {10.f, 10.f}));
    manager.ShowDamageText(creature, {}, 3, ElementType::Fire);
    EXPECT_FALSE(manager.m_poolText.has_value());
    EXPECT_EQ(manager.GetTextFromPool(creature, "x", 1.f, {}), nullptr);
}

// The start-up publishes the multipliers of the tables it loads, which the hit texts read.
TEST(InGameTextManager, AfterTheStartUpLoadsTheTablesWaterOnFireIsStrongAndFireOnWaterWeak) {
    // Clears the multipliers first, so that the right texts below can only come from what the
    // start-up published.
    battle::ElementTypeDamageCalculator::SetTables(nullptr);
    devbackend::TestBackend backend;
    // A fixed time makes the backend answer alike whenever the test runs.
    backend.ProfileCommands().SetClock([] { return *json::DateTime::FromParts(2026, 6, 1, 12, 0, 0); });
    platform::ScopedTempFolder folder;
    {
        // Lives in its own block so that the run ends before the tables are reset below, and
        // before the backend and the folder it was given are destroyed.
        support::GameRun run(backend, folder.Path());
        run.Start();
        // The tables arrive only while the game runs, so the test waits for them before it asks
        // for any hit text.
        ASSERT_TRUE(run.RunUntil([] { return data::PropsData::Instance().propsInitialized(); }));

        engine::Engine& engine = run.harness.GetEngine();
        battle::BattleTemplates::Register(engine.Resources());
        engine::GameObject& creature = engine.CreateObject("Creature");
        creature.UiRect();
        creature.SetUiRectSize({100.f, 200.f});
        InGameTextManager& manager = battle::BattleTemplates::AddInGameTextManager(engine.CreateObject("Texts"));
        manager.Init();
        // Hides each text after reading it. No time passes between the two hits, so without this
        // the second list would still contain "Strong!" and the first "-10".
        auto shown = [&manager] {
            std::vector<std::string> strings;
            for (engine::GameObject* text : manager.m_poolText->GetContainer()->Children()) {
                if (text->ActiveSelf()) strings.push_back(text->GetComponent<engine::Label>()->Text());
                text->SetActive(false);
            }
            return strings;
        };
        manager.ShowHitTexts(creature, {}, 10, ElementType::Water, ElementType::Fire);
        EXPECT_EQ(shown(), (std::vector<std::string>{"Strong!", "-10"}));
        manager.ShowHitTexts(creature, {}, 10, ElementType::Fire, ElementType::Water);
        EXPECT_EQ(shown(), (std::vector<std::string>{"Weak!", "-10"}));
    }
    // No BattleViewRig is used here, so the cleanup that its destructor does elsewhere is written
    // out.
    battle::ElementTypeDamageCalculator::SetTables(nullptr);
    data::PropsData::Instance().Reset();
}

}  // namespace
}  // namespace battleview_test
