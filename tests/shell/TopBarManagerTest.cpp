/*
 * Tests the bar that shows level, food, gems and lives: its layout, number formats, lives
 * countdown, counting animations and the way to the shop. A fixture holds an engine harness and a
 * world with tables, clock and profile; a test adjusts the profile, builds the bar, steps frames
 * and reads the labels. Building already draws the bar, so profile changes meant for the first
 * picture must come before it. Animations are watched from outside, through the particles, the +N
 * labels in m_texts and the label texts after each frame. The shop tests add small registered
 * scenes and the hand-over record that ManageScenes keeps between scenes.
 */
#include "shell/TopBarManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "economy/Shop.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "logging/Logger.h"
#include "shell/ManageScenes.h"
#include "shell/TopBarFixture.h"

namespace shell {
namespace {

using testing::TopBarWorld;

class TopBarManagerTest : public ::testing::Test {
protected:
    // The default lets plain tests use the tables as they are, while a derived fixture could pass
    // its own minutes a life.
    explicit TopBarManagerTest(std::optional<double> livesEvery = std::nullopt) : m_world(livesEvery) {}

    // Builds the bar on a canvas of the active scene, from the current profile.
    TopBarManager& BuildBar() {
        engine::GameObject& canvas = testing::AddMenuCanvas(m_harness->CreateObject("Canvas"));
        m_bar = &TopBarManager::Build(canvas);
        return *m_bar;
    }

    static std::string Text(const engine::Ref<engine::Label>& label) { return label->Text(); }

    engine::TestHarness m_harness;
    TopBarWorld m_world;
    // Null until BuildBar has run; the animation helper below uses it without a check.
    TopBarManager* m_bar = nullptr;
};

TEST_F(TopBarManagerTest, BuildsTheBarAcrossTheTopEdge) {
    TopBarManager& bar = BuildBar();
    engine::GameObject& object = bar.GetGameObject();
    EXPECT_EQ(object.Name(), "TopBar");
    // Both anchors lie on the top edge and span the full width, so the bar stretches with the
    // screen and only its height comes from sizeDelta.
    EXPECT_EQ(object.UiRect().anchorMin, (engine::Vector2{0.f, 1.f}));
    EXPECT_EQ(object.UiRect().anchorMax, (engine::Vector2{1.f, 1.f}));
    EXPECT_FLOAT_EQ(object.UiRect().sizeDelta.y, TopBarManager::k_height);
    // Particles and refill popup must exist from the start but stay hidden until something shows
    // them.
    for (const auto* particles : {&bar.m_foodParticles, &bar.m_gemsParticles, &bar.m_energyParticles}) {
        ASSERT_TRUE(*particles);
        EXPECT_FALSE((*particles)->ActiveSelf());
    }
    ASSERT_TRUE(bar.m_refillEnergyPopup);
    EXPECT_FALSE(bar.m_refillEnergyPopup->ActiveSelf());
    // The food transform is the parent of the food image, not the image itself.
    EXPECT_EQ(bar.GetFoodTransform(), bar.m_foodImage->GetGameObject().Parent());
}

// Cloning has to redirect the component's references into the cloned tree. If they still pointed
// at the source, the copy's 9 would appear in the first bar, which must keep "4 620".
TEST_F(TopBarManagerTest, ACopyDrawsIntoItsOwnLabelsFromItsOwnProfile) {
    TopBarManager& bar = BuildBar();
    engine::GameObject* copyObject = m_harness->Instantiate(bar.GetGameObject(), bar.GetGameObject().Parent());
    ASSERT_NE(copyObject, nullptr);
    TopBarManager* copy = copyObject->GetComponent<TopBarManager>();
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->m_foodText);
    EXPECT_TRUE(copy->m_foodText->GetGameObject().IsChildOf(*copyObject));
    EXPECT_TRUE(copy->m_refillEnergyPopup->IsChildOf(*copyObject));
    auto other = std::make_shared<data::ProfileData>(*m_world.profile);
    other->Food = 9;
    copy->SetProfileData(other);
    copy->RefreshData();
    EXPECT_EQ(Text(copy->m_foodText), "9");
    EXPECT_EQ(Text(bar.m_foodText), "4 620");
}

TEST_F(TopBarManagerTest, ABarThatNeverWokeShowsTheProfileItIsGiven) {
    // A hidden screen fills its bar before the bar has ever been shown.
    engine::GameObject& canvas = testing::AddMenuCanvas(m_harness->CreateObject("Canvas"));
    // Switched off before Build, so the bar's wake-up code has not run when the profile is handed
    // over.
    canvas.SetActive(false);
    TopBarManager& bar = TopBarManager::Build(canvas);
    auto shown = std::make_shared<data::ProfileData>(*m_world.profile);
    shown->Food = 9;
    bar.SetProfileData(shown);
    bar.RefreshData();
    EXPECT_EQ(Text(bar.m_foodText), "9");
    // Once shown it counts the lives of the profile it was given.
    canvas.SetActive(true);
    // Waking must not put the current profile, with its 4620 food, in place of the one already
    // given.
    m_harness.RunFrames(1);
    EXPECT_EQ(Text(bar.m_foodText), "9");
    EXPECT_EQ(Text(bar.m_energyText), "20/20");
}

struct CurrencyRow {
    const char* name;
    int value;
    const char* afterRefreshData;
    const char* afterRefreshOne;  // RefreshFood / RefreshGems
};

class CurrencyFormatTest : public TopBarManagerTest, public ::testing::WithParamInterface<CurrencyRow> {};

// The two ways of redrawing differ in the suffix: RefreshData writes "100K", RefreshFood and
// RefreshGems write "100k". The number kept in m_gems is the plain amount, not the shortened one.
TEST_P(CurrencyFormatTest, ThousandsTakeUpperCaseKOnlyInRefreshData) {
    const CurrencyRow& row = GetParam();
    m_world.profile->Food = row.value;
    m_world.profile->Gems = row.value;
    TopBarManager& bar = BuildBar();
    bar.RefreshData();
    EXPECT_EQ(Text(bar.m_foodText), row.afterRefreshData);
    EXPECT_EQ(Text(bar.m_gemsText), row.afterRefreshData);
    EXPECT_EQ(bar.m_gems, row.value);
    bar.RefreshFood();
    bar.RefreshGems();
    EXPECT_EQ(Text(bar.m_foodText), row.afterRefreshOne);
    EXPECT_EQ(Text(bar.m_gemsText), row.afterRefreshOne);
}

// 100000 is the last amount written in full and 100001 the first one shortened, so the two rows
// enclose the limit.
INSTANTIATE_TEST_SUITE_P(Rows, CurrencyFormatTest,
                         ::testing::Values(CurrencyRow{"InFull", 100000, "100 000", "100 000"},
                                           CurrencyRow{"InThousands", 100001, "100K", "100k"},
                                           CurrencyRow{"Small", 85, "85", "85"}, CurrencyRow{"Zero", 0, "0", "0"}),
                         [](const ::testing::TestParamInfo<CurrencyRow>& info) {
                             return std::string(info.param.name);
                         });

// RefreshData draws the profile set on the bar, here 7. RefreshFood goes to the current profile,
// so on a bar that shows another profile it brings back the current amount.
TEST_F(TopBarManagerTest, RefreshFoodReadsTheCurrentProfileNotTheShownOne) {
    TopBarManager& bar = BuildBar();
    auto other = std::make_shared<data::ProfileData>(*m_world.profile);
    other->Food = 7;
    bar.SetProfileData(other);
    bar.RefreshData();
    EXPECT_EQ(Text(bar.m_foodText), "7");
    bar.RefreshFood();
    EXPECT_EQ(Text(bar.m_foodText), "4 620");
}

TEST_F(TopBarManagerTest, RedrawsWhenShownOnlyWithTheRefreshOnShowFlag) {
    TopBarManager& bar = BuildBar();
    // The case without the flag goes first, while the label still holds its first text: 111 must
    // not appear. With the flag, 222 is there as soon as SetActive returns, with no frame in
    // between.
    for (const bool flag : {false, true}) {
        bar.m_refreshOnShow = flag;
        m_world.profile->Food = flag ? 222 : 111;
        bar.GetGameObject().SetActive(false);
        bar.GetGameObject().SetActive(true);
        EXPECT_EQ(Text(bar.m_foodText), flag ? "222" : "4 620") << "flag " << flag;
    }
}

struct LevelRow {
    const char* name;
    int xp;
    const char* level;
    const char* xpText;
    float bar;
};

class LevelTest : public TopBarManagerTest, public ::testing::WithParamInterface<LevelRow> {};

// The text counts from the start of the level, not from zero. With levels at 0, 100 and 260, 100
// XP is 0 of the 260 - 100 = 160 that level 2 needs.
TEST_P(LevelTest, ShowsTheLevelAndTheExperienceWithinIt) {
    const LevelRow& row = GetParam();
    m_world.profile->XP = row.xp;
    TopBarManager& bar = BuildBar();
    EXPECT_EQ(Text(bar.m_levelText), row.level);
    EXPECT_EQ(Text(bar.m_xpText), row.xpText);
    EXPECT_FLOAT_EQ(bar.m_xpSlider->Value(), row.bar);
}

// At the last level there is no next one to fill towards, so the bar is full and reads "MAX" from
// 12160 on, however much is added.
INSTANTIATE_TEST_SUITE_P(Rows, LevelTest,
                         ::testing::Values(LevelRow{"FirstLevel", 50, "1", "50/100", 0.5f},
                                           LevelRow{"ExactlyAtALevel", 100, "2", "0/160", 0.f},
                                           LevelRow{"LastLevelIsFull", 12160, "20", "MAX", 1.f},
                                           LevelRow{"BeyondTheLastLevel", 99999, "20", "MAX", 1.f}),
                         [](const ::testing::TestParamInfo<LevelRow>& info) { return std::string(info.param.name); });

TEST_F(TopBarManagerTest, FullLivesShowMaxAndAFullBar) {
    TopBarManager& bar = BuildBar();
    // The lives and the time left are refreshed per frame, so the engine has to run before they
    // are read.
    m_harness.RunFrames(2);
    EXPECT_EQ(Text(bar.m_energyText), "20/20");
    EXPECT_EQ(Text(bar.m_timeLeft), "Max.");
    EXPECT_FLOAT_EQ(bar.m_energySlider->Value(), 1.f);
}

struct CountdownRow {
    const char* name;
    double livesEvery;  // minutes a life
    int minutesAgo;     // since the last change of the lives
    const char* shown;
};

// Builds harness and world in the test body, because the minutes a life come from the row and must
// be in the tables before these are loaded.
class CountdownTest : public ::testing::TestWithParam<CountdownRow> {};

TEST_P(CountdownTest, ShowsTheTimeLeftInTheCurrentPeriod) {
    const CountdownRow& row = GetParam();
    engine::TestHarness harness;
    TopBarWorld world(row.livesEvery);
    // Ten lives are below the maximum of 20, so a countdown is running; the time stamp is set back
    // to place the clock inside a period.
    world.profile->Energy = data::GameProperty(TopBarWorld::k_now - row.minutesAgo * 60, 10);
    TopBarManager& bar = TopBarManager::Build(testing::AddMenuCanvas(harness->CreateObject("Canvas")));
    harness.RunFrames(2);
    EXPECT_EQ(bar.m_timeLeft->Text(), row.shown);
    EXPECT_LT(bar.m_energySlider->Value(), 1.f);
}

// The time shown is what remains of the period now running. With 30 minutes a life and a change 45
// minutes ago, one period is over and the next is 15 minutes old, which leaves 15:00. With 90
// minutes a life and 15 gone, 75 remain.
INSTANTIATE_TEST_SUITE_P(
    Rows, CountdownTest,
    ::testing::Values(CountdownRow{"HalfAnHourPeriod", 30, 45, "15:00"},
                      // An hour or more shows the whole minutes, not those within the hour.
                      CountdownRow{"HourAndAHalfPeriod", 90, 15, "75:00"}, CountdownRow{"JustChanged", 30, 0, "30:00"},
                      CountdownRow{"SecondsLeft", 20, 19, "01:00"},
                      // Below a whole minute there is no period to count down.
                      CountdownRow{"PeriodBelowAMinute", 0.5, 3, "00:00"}, CountdownRow{"NoPeriod", 0, 3, "00:00"}),
    [](const ::testing::TestParamInfo<CountdownRow>& info) { return std::string(info.param.name); });

// The add animation, on short frames: when the particles show and hide tells
// how long it counted.
class AddAnimationTest : public TopBarManagerTest {
protected:
    // Seconds since the animation was started; -1 means the moment has not been seen yet.
    struct Seen {
        double countStart = -1.0;
        double countEnd = -1.0;
    };

    // Needs a built bar. It steps 5 ms frames until the +N label has gone from m_texts, for at
    // most 10 s, and notes when the particles first show and when they first hide after that. The
    // eachFrame callback also runs after the final step, when the label is already gone. Any name
    // other than Energy or Gems watches the food particles.
    Seen RunAnimation(const std::string& resource, int amount, int total, float customTime,
                      const std::function<void()>& eachFrame = {}) {
        TopBarManager& bar = *m_bar;
        const engine::Ref<engine::GameObject> particles = resource == "Energy" ? bar.m_energyParticles
                                                          : resource == "Gems" ? bar.m_gemsParticles
                                                                               : bar.m_foodParticles;
        Seen seen;
        const double start = m_harness->Clock().TimeAsDouble();
        bar.PlayAddAnimation(resource, amount, total, customTime);
        for (int i = 0; i < 2000 && !bar.m_texts.empty(); ++i) {
            m_harness.Step(0.005f);
            const double now = m_harness->Clock().TimeAsDouble() - start;
            if (particles->ActiveSelf() && seen.countStart < 0) seen.countStart = now;
            if (!particles->ActiveSelf() && seen.countStart >= 0 && seen.countEnd < 0) seen.countEnd = now;
            if (eachFrame) eachFrame();
        }
        EXPECT_TRUE(bar.m_texts.empty()) << "the +N label goes at the end";
        return seen;
    }
};

struct DurationRow {
    const char* name;
    int amount;
    float customTime;
    double counted;  // seconds between particles shown and hidden
};

class AddDurationTest : public AddAnimationTest, public ::testing::WithParamInterface<DurationRow> {};

TEST_P(AddDurationTest, TheAmountChoosesTheCountingTime) {
    const DurationRow& row = GetParam();
    BuildBar();
    // The rows are laid out around this value: 10 is below its half, 20 between half and whole, 30
    // exactly on it.
    ASSERT_EQ(m_bar->k_threshold, 30);
    const Seen seen = RunAnimation("Food", row.amount, 100 + row.amount, row.customTime);
    // Counting begins 0.3 s after the call. The tolerance allows for two frames of 5 ms.
    EXPECT_NEAR(seen.countStart, 0.3, 0.011);
    EXPECT_NEAR(seen.countEnd - seen.countStart, row.counted, 0.011);
    EXPECT_EQ(Text(m_bar->m_foodText), std::to_string(100 + row.amount));
}

// A customTime of -1 leaves the choice to the amount. Ten in 0.125 s are five steps of 2 at the
// 0.025 s floor, and twenty in 0.25 s are ten such steps, so both keep the time asked for. With 2
// s given, ten steps of 1 come 0.2 s apart.
INSTANTIATE_TEST_SUITE_P(Rows, AddDurationTest,
                         ::testing::Values(DurationRow{"BelowHalfTheThreshold", 10, -1.f, 0.125},
                                           DurationRow{"BelowTheThreshold", 20, -1.f, 0.25},
                                           // 0.5 s asked: steps of 1 (1.5 truncated) at the 0.025 s floor take
                                           // 0.75 s; 0.25 s would have taken steps of 3 and 0.25 s.
                                           DurationRow{"AtTheThreshold", 30, -1.f, 0.75},
                                           DurationRow{"CustomTime", 10, 2.f, 2.0}),
                         [](const ::testing::TestParamInfo<DurationRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AddAnimationTest, CounterEndsInLowerCaseThousandsAndIgnoresOtherNames) {
    BuildBar();
    // Counts from 100000 to 100001, just over the limit, so the end text shows which suffix the
    // animation uses.
    RunAnimation("Food", 1, 100001, -1.f);
    EXPECT_EQ(Text(m_bar->m_foodText), "100k");

    RunAnimation("Gems", 5, 90, -1.f);
    EXPECT_EQ(m_bar->m_gems, 90);
    EXPECT_EQ(Text(m_bar->m_gemsText), "90");

    const std::string before = Text(m_bar->m_foodText);
    // An unknown name and an amount of 0 both return without a +N label and leave the food text as
    // it was.
    m_bar->PlayAddAnimation("Stars", 5, 10);
    m_bar->PlayAddAnimation("Food", 0, 10);
    EXPECT_TRUE(m_bar->m_texts.empty());
    EXPECT_EQ(Text(m_bar->m_foodText), before);
}

// The profile keeps 10 lives while the label counts to 15. The refresh of each frame would write
// "10/20" in between, so m_updatingEnergy has to hold it off, and the time left is hidden
// meanwhile.
TEST_F(AddAnimationTest, EnergyHoldsTheLivesRefreshToItsLastStep) {
    m_world.profile->Energy = data::GameProperty(TopBarWorld::k_now, 10);
    BuildBar();
    m_harness.RunFrames(2);
    ASSERT_EQ(Text(m_bar->m_energyText), "10/20");
    std::vector<std::string> texts;
    bool heldThroughout = true;
    RunAnimation("Energy", 5, 15, -1.f, [&] {
        // After the last step the label is gone and the hold already released, so that frame is
        // left out of the check.
        if (!m_bar->m_texts.empty()) {
            heldThroughout =
                heldThroughout && m_bar->m_updatingEnergy && !m_bar->m_timeLeft->GetGameObject().ActiveSelf();
        }
        if (texts.empty() || texts.back() != Text(m_bar->m_energyText)) texts.push_back(Text(m_bar->m_energyText));
    });
    EXPECT_TRUE(heldThroughout);
    EXPECT_FALSE(m_bar->m_updatingEnergy);
    EXPECT_TRUE(m_bar->m_timeLeft->GetGameObject().ActiveSelf());
    // The per-frame refresh (10 lives) never overwrote the count.
    EXPECT_EQ(texts, (std::vector<std::string>{"10/20", "11/20", "12/20", "13/20", "14/20", "15/20"}));
}

TEST_F(AddAnimationTest, HidingTheBarMidwayCleansUpAndFreesTheLives) {
    m_world.profile->Energy = data::GameProperty(TopBarWorld::k_now, 10);
    BuildBar();
    m_bar->PlayAddAnimation("Energy", 5, 15);
    // Counting starts at 0.3 s and takes 0.125 s for five lives, so at 0.35 s the animation is in
    // the middle of it.
    m_harness.RunFor(0.35);
    ASSERT_TRUE(m_bar->m_energyParticles->ActiveSelf());
    // This reference turns empty once the object is destroyed, which is how the test sees that the
    // label was really removed and not just forgotten by m_texts.
    engine::Ref<engine::GameObject> plus = m_bar->m_texts.front();
    m_bar->GetGameObject().SetActive(false);
    m_harness.RunFrames(1);
    EXPECT_FALSE(plus);
    EXPECT_TRUE(m_bar->m_texts.empty());
    EXPECT_FALSE(m_bar->m_energyParticles->ActiveSelf());
    // A punch cut off halfway would otherwise leave the label at a wrong size.
    EXPECT_EQ(m_bar->m_energyText->GetGameObject().LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
    // Cut short, the animation would have left the lives frozen for good.
    EXPECT_FALSE(m_bar->m_updatingEnergy);
    m_bar->GetGameObject().SetActive(true);
    m_harness.RunFrames(2);
    // The animation never changed the profile, so the lives go back to its 10.
    EXPECT_EQ(Text(m_bar->m_energyText), "10/20");
}

TEST_F(TopBarManagerTest, SubstractGemsCountsTheGemLabelDown) {
    m_world.profile->Gems = 500;
    TopBarManager& bar = BuildBar();
    ASSERT_EQ(Text(bar.m_gemsText), "500");
    bar.SubstractGems(50);
    // The amount drops at once; only the label takes time to follow.
    EXPECT_EQ(bar.m_gems, 450);
    std::vector<int> shown;
    for (int i = 0; i < 40; ++i) {
        m_harness.Step(0.025f);
        // Reading the number back works because the amounts stay below 1000; from there on a space
        // splits the digits and stoi would stop at it.
        const int value = std::stoi(Text(bar.m_gemsText));
        if (shown.empty() || shown.back() != value) shown.push_back(value);
    }
    ASSERT_GE(shown.size(), 2u);
    // Ascending when read from the back means the label never went up on its way. At least two
    // different values show that it counted and did not jump.
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << "only down";
    EXPECT_EQ(shown.back(), 450);
}

// A hidden bar has no frames to animate in, so both calls write the end value directly. They must
// not leave a +N label or a held lives refresh behind, since no routine would clear them.
TEST_F(TopBarManagerTest, AHiddenBarShowsTheResultAtOnce) {
    m_world.profile->Gems = 500;
    TopBarManager& bar = BuildBar();
    bar.GetGameObject().SetActive(false);
    bar.SubstractGems(50);
    EXPECT_EQ(bar.m_gems, 450);
    EXPECT_EQ(Text(bar.m_gemsText), "450");
    bar.PlayAddAnimation("Food", 10, 100001);
    EXPECT_EQ(Text(bar.m_foodText), "100k");
    bar.PlayAddAnimation("Energy", 5, 15);
    EXPECT_EQ(Text(bar.m_energyText), "15/20");
    EXPECT_FALSE(bar.m_updatingEnergy);
    EXPECT_TRUE(bar.m_texts.empty());
}

TEST_F(TopBarManagerTest, IncrementExpClimbsThroughEachLevelInEqualSegments) {
    TopBarManager& bar = BuildBar();
    struct Step {
        std::string level;
        std::string xp;
    };
    std::vector<Step> steps;
    auto sample = [&] {
        Step now{Text(bar.m_levelText), Text(bar.m_xpText)};
        if (steps.empty() || steps.back().level != now.level || steps.back().xp != now.xp) steps.push_back(now);
    };
    // The way from 50 to 300 crosses three levels: up to 100, from 100 to 260, and 40 into the
    // third.
    engine::RoutineHandle climb = bar.StartCoroutine(bar.IncrementExp(50, 300, nullptr, nullptr, nullptr));
    // Catches the text that is set while the routine starts, before the first frame.
    sample();
    for (int i = 0; i < 400 && climb.IsRunning(); ++i) {
        m_harness.Step(0.025f);
        sample();
    }
    ASSERT_FALSE(climb.IsRunning());
    // Per level: the first and the last text shown. Each segment is asked for
    // 1/3 s, which at the 0.025 s floor makes steps of 3, 8 and 2 (in floats
    // 40 / (1/3 / 0.025) falls just below 3).
    auto firstAndLast = [&](const std::string& level) {
        std::vector<std::string> xp;
        for (const Step& s : steps) {
            if (s.level == level) xp.push_back(s.xp);
        }
        // A level that was never shown gives an empty list, so the comparison fails cleanly
        // instead of reading the front of an empty vector.
        return xp.empty() ? std::vector<std::string>{} : std::vector<std::string>{xp.front(), xp.back()};
    };
    EXPECT_EQ(firstAndLast("1"), (std::vector<std::string>{"53/100", "100/100"}));
    // Level 2 starts from 50 within it, not 0: the climbed experience grows by
    // the span of level 1 (100), not to its start (kept as the game has it).
    EXPECT_EQ(firstAndLast("2"), (std::vector<std::string>{"58/160", "160/160"}));
    EXPECT_EQ(firstAndLast("3"), (std::vector<std::string>{"2/220", "40/220"}));
    // The third level runs from 260 to 480, so 300 XP stands at 40 of 220.
    EXPECT_FLOAT_EQ(bar.m_xpSlider->Value(), 40.f / 220.f);
}

TEST_F(TopBarManagerTest, IncrementExpIntoTheLastLevelReadsMax) {
    TopBarManager& bar = BuildBar();
    // Passes 12160, where the last level begins, so the end must match what a fresh bar shows
    // there: "MAX" and full.
    engine::RoutineHandle climb = bar.StartCoroutine(bar.IncrementExp(11000, 12500, nullptr, nullptr, nullptr));
    m_harness.RunFor(2.0);
    ASSERT_FALSE(climb.IsRunning());
    EXPECT_EQ(Text(bar.m_levelText), "20");
    EXPECT_EQ(Text(bar.m_xpText), "MAX");
    EXPECT_FLOAT_EQ(bar.m_xpSlider->Value(), 1.f);
}

// Small scenes of the menu group, each a root "<name>Root" with a canvas.
class GoToShopTest : public TopBarManagerTest {
protected:
    // The builders run when a scene is loaded, not here. Only the Shop scene gets the shop
    // component, so a request to move to a pack can be answered there alone.
    GoToShopTest() {
        for (const char* name : {"Game", "SquadScreen", "Shop"}) {
            m_harness->Scenes().Register(name, [](engine::Scene& scene) {
                engine::GameObject& root = scene.CreateObject(scene.Name() + "Root");
                testing::AddMenuCanvas(root.CreateChild("Canvas"));
                if (scene.Name() == "Shop") root.AddComponent<economy::Shop>();
            });
        }
        // The hand-over record outlives a test, so it is cleared before and after; a pack left
        // from another test would spoil the checks on MoveToPack.
        ManageScenes::HandOver() = {};
    }
    ~GoToShopTest() override { ManageScenes::HandOver() = {}; }

    // Loads one scene alone, then adds the others one at a time. The three frames after each give
    // the load time to finish before the next begins.
    void Load(const char* single, std::vector<const char*> additive = {}) {
        ManageScenes::LoadSceneSingle(single);
        m_harness.RunFrames(3);
        for (const char* name : additive) {
            ManageScenes::AddSceneToCurrentScene(name);
            m_harness.RunFrames(3);
        }
    }

    // The scene must be loaded already, and its first root must hold the "Canvas" child that the
    // constructor's builders create.
    TopBarManager& BarIn(const std::string& scene) {
        engine::GameObject* canvas =
            m_harness->Scenes().GetSceneByName(scene)->RootObjects().front()->FindChild("Canvas");
        return TopBarManager::Build(*canvas);
    }

    std::string ActiveScene() { return m_harness->Scenes().ActiveScene()->Name(); }
};

// In the Game scene the button neither notes a pack nor changes the scene, even after further
// frames.
TEST_F(GoToShopTest, DoesNothingInTheBattle) {
    Load("Game");
    BarIn("Game").BuyGemsButton();
    m_harness.RunFrames(2);
    EXPECT_EQ(ManageScenes::HandOver().MoveToPack, "");
    EXPECT_EQ(ActiveScene(), "Game");
}

TEST_F(GoToShopTest, FromAMenuSceneShowsTheShopAtThePack) {
    // The shop is loaded beside the menu scene but is not the active one, so the button only has
    // to switch to it. The checks run without another frame, so the switch must happen within the
    // call.
    Load("SquadScreen", {"Shop"});
    ASSERT_EQ(ActiveScene(), "SquadScreen");
    BarIn("SquadScreen").BuyFoodButton();
    EXPECT_EQ(ManageScenes::HandOver().MoveToPack, "Food");
    EXPECT_EQ(ActiveScene(), "Shop");
    EXPECT_TRUE(m_harness->Scenes().GetSceneByName("Shop")->RootObjects().front()->ActiveSelf());
}

TEST_F(GoToShopTest, InTheShopAsksTheShopToMoveToThePack) {
    Load("Shop");
    // Started after the load, so the line looked for can only come from building the bar or from
    // GoToShop.
    logging::ScopedLogCapture log;
    BarIn("Shop").GoToShop("Gems");
    EXPECT_EQ(ManageScenes::HandOver().MoveToPack, "Gems");
    EXPECT_EQ(ActiveScene(), "Shop");
    EXPECT_TRUE(log.Contains("Shop: move to the pack \"Gems\" (the shop's packs are not built yet)"))
        << "the shop's MoveToItem ran";
}

}  // namespace
}  // namespace shell
