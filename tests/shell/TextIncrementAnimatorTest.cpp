/*
 * Runs the counting routines for labels on a test engine and checks which texts appear, at what
 * time and with how many icon punches. Run starts a routine on the owner, steps the clock frame by
 * frame and calls Sample after each step, which turns label changes into a list of Shown records.
 * The expected times hold only if the frame length divides the step interval, so tests at the
 * 0.025 s floor pass that value as the frame. Labels start from the word "before", which Sample
 * takes to mean that nothing has been shown yet.
 */
#include "shell/TextIncrementAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "modes/Helper.h"

namespace shell {
namespace {

// Sits on the root object while label, icon and bar sit on children, so a routine keeps its owner
// when the label's object is destroyed.
class Owner final : public engine::Component {};

// One text the label showed, and when (scaled seconds since the start).
struct Shown {
    double at = 0.0;
    std::string text;
    int punches = 0;  // icon punches made with this step
};

// A label, an icon and a bar on one object tree, and an owner that runs the
// routines. Frames are short (5 ms, or the step interval) so waits land on
// their due time.
class TextIncrementAnimatorTest : public ::testing::Test {
protected:
    TextIncrementAnimatorTest() {
        engine::GameObject& root = m_harness->CreateObject("Counter");
        m_owner = &root.AddComponent<Owner>();
        m_label = &root.CreateChild("Text").AddComponent<engine::Label>();
        m_label->SetText("before");
        m_icon = &root.CreateChild("Icon").AddComponent<engine::Image>();
        m_bar = &root.CreateChild("Bar").AddComponent<engine::Slider>();
    }

    // Starts the routine and records every change of the label until it ends.
    std::vector<Shown> Run(engine::Routine routine, float frame = 0.005f) {
        // The routine runs up to its first wait inside StartCoroutine, so the sample taken before
        // the loop catches the first text at time 0. The loop stops after 2000 frames (10 s at 5
        // ms), which makes a routine that never ends fail the check below instead of hanging the
        // test.
        std::vector<Shown> shown;
        const double start = m_harness->Clock().TimeAsDouble();
        engine::RoutineHandle handle = m_owner->StartCoroutine(std::move(routine));
        Sample(shown, start);
        for (int i = 0; i < 2000 && handle.IsRunning(); ++i) {
            m_harness.Step(frame);
            Sample(shown, start);
        }
        EXPECT_FALSE(handle.IsRunning());
        // Measured in whole frames, so it can lie up to one frame past the exact end.
        m_duration = m_harness->Clock().TimeAsDouble() - start;
        return shown;
    }

    // Records a text only when it differs from the last one recorded, or from "before" at the
    // start. A routine that rewrites the same text leaves no record. Punches without a text change
    // are added to the latest record, and those made before the first change are not kept.
    void Sample(std::vector<Shown>& shown, double start) {
        // Each punch made since the last sample is counted (and ended) here.
        const int punches = engine::TweenManager::Of(m_harness.GetEngine()).KillAll(m_icon->GetGameObject());
        const std::string& text = m_label->Text();
        const std::string last = shown.empty() ? std::string("before") : shown.back().text;
        if (text != last) {
            shown.push_back({m_harness->Clock().TimeAsDouble() - start, text, punches});
        } else if (!shown.empty()) {
            shown.back().punches += punches;
        }
    }

    static std::vector<std::string> Texts(const std::vector<Shown>& shown) {
        std::vector<std::string> texts;
        for (const Shown& s : shown) texts.push_back(s.text);
        return texts;
    }

    engine::TestHarness m_harness;
    // These pointers do not own anything; the components belong to the object tree of the harness.
    Owner* m_owner = nullptr;
    engine::Label* m_label = nullptr;
    engine::Image* m_icon = nullptr;
    engine::Slider* m_bar = nullptr;
    double m_duration = 0.0;
};

// The limit itself is still written in full. Above it the remainder is cut off, not rounded:
// 1234567 becomes 1234 and then "1 234K".
TEST_F(TextIncrementAnimatorTest, ThousandsFormatSwitchesToThousandsAbove100000) {
    EXPECT_EQ(TextIncrementAnimator::ThousandsFormat(100000), "100 000");
    EXPECT_EQ(TextIncrementAnimator::ThousandsFormat(100001), "100K");
    EXPECT_EQ(TextIncrementAnimator::ThousandsFormat(1234567), "1 234K");
    EXPECT_EQ(TextIncrementAnimator::ThousandsFormat(100001, "k"), "100k");
}

// Ten steps in 1 s are 0.1 s apart. The first is shown at once, so "10" appears at 0.9 s and the
// routine waits one more interval before it ends at 1.0 s.
TEST_F(TextIncrementAnimatorTest, SmallDifferenceStepsByOneAtTimeOverDifference) {
    const auto shown = Run(TextIncrementAnimator::IncrementText(0, 10, m_label, 1.f, ""));
    ASSERT_EQ(shown.size(), 10u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, std::to_string(i + 1));
        EXPECT_NEAR(shown[i].at, 0.1 * static_cast<double>(i), 1e-6) << i;
    }
    EXPECT_NEAR(m_duration, 1.0, 0.006);
}

// Steps of 1 would need an interval of 1 ms, below the 0.025 s floor. At the floor 1 s has room
// for 40 steps, so each adds 1000 / 40 = 25.
TEST_F(TextIncrementAnimatorTest, LargeDifferenceTakesBiggerStepsAtTheFloorInterval) {
    const auto shown = Run(TextIncrementAnimator::IncrementText(0, 1000, m_label, 1.f, ""), 0.025f);
    ASSERT_EQ(shown.size(), 40u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, modes::Helper::AddSpaceForThousands(static_cast<int>(25 * (i + 1))));
        EXPECT_NEAR(shown[i].at, 0.025 * static_cast<double>(i), 1e-5) << i;
    }
}

// Half a second holds 20 steps of 50. A tenth of a second is four of them, so steps 1, 5, 9 and so
// on carry a punch.
TEST_F(TextIncrementAnimatorTest, IconVariantPunchesEveryTenthOfASecond) {
    const auto shown = Run(TextIncrementAnimator::IncTextWithImageAnim(0, 1000, m_label, m_icon, 0.5f, ""), 0.025f);
    ASSERT_EQ(shown.size(), 20u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, modes::Helper::AddSpaceForThousands(static_cast<int>(50 * (i + 1)))) << i;
        EXPECT_EQ(shown[i].punches, i % 4 == 0 ? 1 : 0) << "step " << i + 1;
    }
}

// A drop of 50 in 20 steps is 2.5 a step, which becomes 3. The texts run 197, 194 and on to 152,
// and the target is reached after 17 steps rather than 20.
TEST_F(TextIncrementAnimatorTest, IconVariantCountsDownWithStepsRoundedAwayFromZero) {
    const auto shown = Run(TextIncrementAnimator::IncTextWithImageAnim(200, 150, m_label, m_icon, 0.5f, ""), 0.025f);
    std::vector<std::string> expected;
    for (int value = 197; value > 150; value -= 3) expected.push_back(std::to_string(value));
    expected.push_back("150");  // 152 - 3 clamped
    EXPECT_EQ(Texts(shown), expected);
}

// One input for both counter variants, with every text the label changes to. An empty list means
// the label keeps what it had.
struct EdgeRow {
    const char* name;
    int start;
    int target;
    float time;
    std::vector<std::string> texts;
};

class CounterEdgeTest : public TextIncrementAnimatorTest, public ::testing::WithParamInterface<EdgeRow> {};

TEST_P(CounterEdgeTest, ShowsTheseTexts) {
    const EdgeRow& row = GetParam();
    for (bool icon : {false, true}) {
        // Sample compares with this word first; without it the text left by the plain pass would
        // be recorded as a change of the icon pass.
        m_label->SetText("before");
        const auto shown =
            icon
                ? Run(TextIncrementAnimator::IncTextWithImageAnim(row.start, row.target, m_label, m_icon, row.time, ""))
                : Run(TextIncrementAnimator::IncrementText(row.start, row.target, m_label, row.time, ""));
        EXPECT_EQ(Texts(shown), row.texts) << (icon ? "with icon" : "plain");
        EXPECT_GT(m_duration, 0.0) << "ends in a later frame";
    }
}

// The last argument makes the row name part of the test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, CounterEdgeTest,
                         ::testing::Values(EdgeRow{"PastOneHundredThousand", 100000, 100001, 0.5f, {"100K"}},
                                           EdgeRow{"EqualStartAndTargetKeepTheText", 7, 7, 1.f, {}},
                                           EdgeRow{"ZeroDurationShowsTheTarget", 0, 500, 0.f, {"500"}},
                                           EdgeRow{"NegativeDurationShowsTheTarget", 10, 3, -1.f, {"3"}},
                                           // Steps wider than the whole difference land on the target, not past it.
                                           EdgeRow{"TinyDurationDownward", 200, 150, 0.01f, {"150"}}),
                         [](const ::testing::TestParamInfo<EdgeRow>& info) { return std::string(info.param.name); });

TEST_F(TextIncrementAnimatorTest, PlainCounterToALowerTargetShowsItAtOnce) {
    const auto shown = Run(TextIncrementAnimator::IncrementText(200, 150, m_label, 0.01f, ""));
    EXPECT_EQ(Texts(shown), (std::vector<std::string>{"150"}));
}

// The full amount is never shown: the first text, at time 0, has already lost one. "+0" therefore
// comes at 0.4 s of the 0.5 s.
TEST_F(TextIncrementAnimatorTest, DecrementTextCountsThePrefixedAmountDownToZero) {
    const auto shown = Run(TextIncrementAnimator::DecrementText(5, m_label, 0.5f, "+"));
    ASSERT_EQ(Texts(shown), (std::vector<std::string>{"+4", "+3", "+2", "+1", "+0"}));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_NEAR(shown[i].at, 0.1 * static_cast<double>(i), 1e-6) << i;
    }
}

TEST_F(TextIncrementAnimatorTest, BarsFollowTheValueAndStayFull) {
    Run(TextIncrementAnimator::IncTextProgressBar(50, 100, 200, m_label, m_bar, 0.5f));
    EXPECT_EQ(m_label->Text(), "100/200");
    EXPECT_FLOAT_EQ(m_bar->Value(), 0.5f);

    Run(TextIncrementAnimator::IncrementEnergy(3, 12, 10, m_label, m_bar, 0.5f));
    EXPECT_EQ(m_label->Text(), "12/10");
    EXPECT_FLOAT_EQ(m_bar->Value(), 1.f);  // at most full

    // The case before left the bar full, so without this the check for a full bar would pass even
    // if the routine never touched it.
    m_bar->SetValue(0.f);
    Run(TextIncrementAnimator::IncTextProgressBar(0, 5, 0, m_label, m_bar, 0.5f));
    EXPECT_EQ(m_label->Text(), "5/0");
    EXPECT_FLOAT_EQ(m_bar->Value(), 1.f);  // no maximum: full, not a division by zero
}

TEST_F(TextIncrementAnimatorTest, ALabelDestroyedMidwayIsLeftAlone) {
    engine::RoutineHandle handle =
        m_owner->StartCoroutine(TextIncrementAnimator::IncrementText(0, 10, m_label, 1.f, ""));
    // The count has shown its first value and is waiting for the next. The owner lives on, so the
    // routine is resumed and has to notice by itself that its label is gone.
    m_harness->Destroy(&m_label->GetGameObject());
    m_harness.RunFor(1.2);
    EXPECT_FALSE(handle.IsRunning());
}

// The target asked for is 0, but the last text is three seconds. Thirty steps of 119 cover only
// 3570 of the 3597 seconds, so the remaining 27 must be made up within the same thirty texts.
TEST_F(TextIncrementAnimatorTest, DecrementTimerReachesTheRaisedEndInThirtySteps) {
    const auto shown = Run(TextIncrementAnimator::DecrementTimer(3600, 0, m_label, 3.f));
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.size(), 30u);
    EXPECT_EQ(shown.front().text, "00:58:01");  // 3600 - floor((3600 - 3) / 30)
    EXPECT_EQ(shown.back().text, "00:00:03");
}

}  // namespace
}  // namespace shell
