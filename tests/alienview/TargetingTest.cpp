/*
 * Checks how taps on enemies and allies change the board's selected and pre-selected aliens. A
 * table of tap sequences runs through one parameterised test, which compares the input state and
 * both on-screen markers with the row after each action. State carries over from step to step, so
 * the order within a sequence matters. Separate tests on the same fixture cover a pending enemy
 * that dies, two ways of clearing a target, and the ally tap that raises the ultimate event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alienview/AlienRig.h"
#include "board/view/InputManager.h"

namespace battle {
namespace {

using alienview_test::AlienRig;

// One tap sequence on two enemies A and B: the action, then what holds after it.
struct Step {
    char action;          // 'A' or 'B': a tap on that enemy; 'O': beside them; 'D' / 'E': input off / on
    char target;          // 'A', 'B' or '-'
    char pending;         // the pre-selection waiting for input, likewise
    bool drop;            // m_predeselected
    const char* markers;  // A's then B's: '-' hidden, 'W' white (selected), 'G' grey (pre-selected)
};

// The name becomes the suffix of the generated test name, so GoogleTest needs it to be unique and
// made of letters, digits and underscores.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

class EnemyTargeting : public ::testing::TestWithParam<Sequence> {
protected:
    EnemyTargeting() {
        a = &rig.Spawn(AlienRig::Model(GroupType::Enemy));
        b = &rig.Spawn(AlienRig::Model(GroupType::Enemy));
        input = &rig.Engine().CreateObject("InputManager").AddComponent<board::InputManager>();
        rig.Frames(2);
    }

    // An alien that is neither a nor b reads as '?', which no row expects, so a wrong pointer
    // fails instead of passing for an empty slot.
    char Letter(const GameAlienController* alien) const {
        if (alien == nullptr) return '-';
        return alien == a ? 'A' : alien == b ? 'B' : '?';
    }
    // Visibility is tested first because the image colour says nothing while the container is
    // hidden. Any colour other than white counts as 'G'; the exact grey is not checked.
    static char Marker(const GameAlienController& alien) {
        const GameAlienView& view = *alien.View();
        if (!view.m_selectContainer->ActiveSelf()) return '-';
        return view.m_focusImage->GetColor() == engine::Color::White() ? 'W' : 'G';
    }

    AlienRig rig;
    GameAlienController* a = nullptr;
    GameAlienController* b = nullptr;
    board::InputManager* input = nullptr;
};

TEST_P(EnemyTargeting, TapsLeaveTheTargetPendingChoiceAndMarkers) {
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++) + " '" + step.action + "'");
        switch (step.action) {
        case 'A': input->OnClickOnEnemyAlien(*a); break;
        case 'B': input->OnClickOnEnemyAlien(*b); break;
        case 'O': input->OnClickOnOutsideEnemyAlien(); break;
        case 'D': input->DisableInput(); break;
        case 'E': input->EnableInput(); break;
        default: FAIL() << "unknown action";
        }
        EXPECT_EQ(Letter(input->SelectedAlien()), step.target);
        EXPECT_EQ(Letter(input->PreSelectedAlien()), step.pending);
        EXPECT_EQ(input->Predeselected(), step.drop);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The braces build a two-character string, such as "GG" when both markers are
        // grey.
        EXPECT_EQ((std::string{Marker(*a), Marker(*b)}), step.markers);
    }
}

// With input off, a tap only records a choice that the next 'E' applies like a tap. Tapping B with
// A selected gives pending B and "GG", and 'E' then selects B; tapping A itself gives pending A
// and "G-", and 'E' toggles A off. Tapping the pending alien again differs by case: for A it
// cancels the choice and A stays white, for B it sets the drop flag, so 'E' leaves nothing
// selected.
INSTANTIATE_TEST_SUITE_P(
    Sequences, EnemyTargeting,
    ::testing::Values(
        Sequence{"EnabledTapsToggle",
                 {{'A', 'A', '-', false, "W-"},
                  {'A', '-', '-', false, "--"},
                  {'A', 'A', '-', false, "W-"},
                  {'B', 'B', '-', false, "-W"}}},
        Sequence{"LockedPreselectionBecomesTheTarget",
                 {{'A', 'A', '-', false, "W-"},
                  {'D', 'A', '-', false, "W-"},
                  {'B', 'A', 'B', false, "GG"},
                  {'E', 'B', '-', false, "-W"}}},
        Sequence{"LockedPreselectionTappedAgainDropsEverything",
                 {{'A', 'A', '-', false, "W-"},
                  {'D', 'A', '-', false, "W-"},
                  {'B', 'A', 'B', false, "GG"},
                  {'B', 'A', '-', true, "G-"},
                  {'E', '-', '-', false, "--"}}},
        Sequence{"LockedTapOnTheTargetTogglesItOff",
                 {{'A', 'A', '-', false, "W-"},
                  {'D', 'A', '-', false, "W-"},
                  {'A', 'A', 'A', false, "G-"},
                  {'E', '-', '-', false, "--"}}},
        Sequence{"LockedTargetTappedTwiceStays",
                 {{'A', 'A', '-', false, "W-"},
                  {'D', 'A', '-', false, "W-"},
                  {'A', 'A', 'A', false, "G-"},
                  {'A', 'A', '-', false, "W-"},
                  {'E', 'A', '-', false, "W-"}}},
        Sequence{"LockedBackToTheTargetUndoesThePreselection",
                 {{'A', 'A', '-', false, "W-"},
                  {'D', 'A', '-', false, "W-"},
                  {'B', 'A', 'B', false, "GG"},
                  {'A', 'A', '-', false, "W-"},
                  {'E', 'A', '-', false, "W-"}}},
        Sequence{"LockedPreselectionWithoutTarget",
                 {{'D', '-', '-', false, "--"}, {'B', '-', 'B', false, "-G"}, {'E', 'B', '-', false, "-W"}}},
        Sequence{"OutsideEnabledDropsTheTarget", {{'A', 'A', '-', false, "W-"}, {'O', '-', '-', false, "--"}}},
        Sequence{"OutsideLockedWithTarget",
                 {{'A', 'A', '-', false, "W-"},
                  {'D', 'A', '-', false, "W-"},
                  {'O', 'A', 'A', true, "G-"},
                  {'O', 'A', 'A', true, "G-"},
                  {'E', '-', '-', false, "--"}}},
        Sequence{"OutsideLockedWithTargetAndPreselection",
                 {{'A', 'A', '-', false, "W-"},
                  {'D', 'A', '-', false, "W-"},
                  {'B', 'A', 'B', false, "GG"},
                  {'O', 'A', '-', true, "G-"},
                  {'E', '-', '-', false, "--"}}},
        Sequence{"OutsideLockedWithOnlyAPreselection",
                 {{'D', '-', '-', false, "--"},
                  {'B', '-', 'B', false, "-G"},
                  {'O', '-', '-', false, "--"},
                  {'E', '-', '-', false, "--"}}},
        Sequence{"OutsideLockedWithNothing",
                 {{'D', '-', '-', false, "--"}, {'O', '-', '-', false, "--"}, {'E', '-', '-', false, "--"}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

// TEST_F reuses the fixture without a parameter, so the body must not call GetParam().
TEST_F(EnemyTargeting, PreselectedEnemyThatDiesIsNoLongerPending) {
    input->OnClickOnEnemyAlien(*a);
    input->DisableInput();
    input->OnClickOnEnemyAlien(*b);
    ASSERT_EQ(input->PreSelectedAlien(), b);
    // b goes down while input is still off, so the pending choice must be cleared by the death
    // itself; with nothing pending, turning input on leaves a selected.
    b->SubstractEnergy(500, false, true);
    EXPECT_EQ(input->PreSelectedAlien(), nullptr);
    input->EnableInput();
    EXPECT_EQ(input->SelectedAlien(), a);
}

TEST_F(EnemyTargeting, DeselectionAndForgettingTheTarget) {
    input->OnClickOnEnemyAlien(*a);
    input->SetEnemyTargetNull();
    EXPECT_EQ(input->SelectedAlien(), nullptr);
    EXPECT_EQ(Marker(*a), 'W') << "forgotten, not deselected";

    input->OnClickOnEnemyAlien(*b);
    input->DisableInput();
    input->OnClickOnEnemyAlien(*a);
    // At this point b is the target and a is pending; the call must clear both and hide b's
    // marker, unlike SetEnemyTargetNull above, which left a's marker white.
    input->ManageDeselection();
    EXPECT_EQ(input->SelectedAlien(), nullptr);
    EXPECT_EQ(input->PreSelectedAlien(), nullptr);
    EXPECT_EQ(Marker(*b), '-');
}

TEST_F(EnemyTargeting, AllyTapAsksForTheUltimateOnlyWhenItCanBeUsed) {
    struct Case {
        bool inputOn;
        bool ready;
        bool alive;
    };
    GameAlienController& ally = rig.Spawn(AlienRig::Model(GroupType::Ally));
    std::vector<int> raised;
    input->OnAlienUltimate.Add([&raised, &ally](GameAlienController& alien, int index) {
        EXPECT_EQ(&alien, &ally);
        raised.push_back(index);
    });
    // The first row meets all three conditions and expects one event; each other row turns off
    // exactly one, so a failure points to the condition that was ignored.
    for (const Case& row :
         {Case{true, true, true}, Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(std::to_string(row.inputOn) + std::to_string(row.ready) + std::to_string(row.alive));
        GameAlienModel model = AlienRig::Model(GroupType::Ally);
        model.Alive = row.alive;
        model.CurrentMagic = row.ready ? model.Mana : 0.f;
        model.UltimateAvailable = row.ready;
        ally.LoadGameAlienController(model, GameMode::PVE);
        // Set on every pass, because the second row turns input off and would otherwise leave it
        // off for the rows after it.
        if (row.inputOn) {
            input->EnableInput();
        } else {
            input->DisableInput();
        }
        raised.clear();
        input->OnClickOnAllyAlien(ally);
        EXPECT_EQ(raised, row.inputOn && row.ready && row.alive ? std::vector<int>{-1} : std::vector<int>{});
    }
}

}  // namespace
}  // namespace battle
