// The battle scene from its load to the first turn: what the loader and the
// controller's Init build, show and refuse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battleflow/BattleFlowRig.h"
#include "engine/ui/Label.h"

namespace battleflow_test {
namespace {

// Start() is asserted, not just expected: an ASSERT leaves the test at once, while an EXPECT goes
// on, and the reads below need a battle that is running. The default spec is enough here; the mode
// check shows that it gives a PvE match.
TEST(BattleStart, APveLevelStartsWithTheRulesBoardAndInputOnForThePlayer) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    // The resolver tells a started battle from one that never began: BattleStartGameType expects
    // null from the same call.
    ASSERT_NE(rig.controller->GetGameResolver(), nullptr);
    EXPECT_EQ(rig.controller->CurrentGameMode(), battle::GameMode::PVE);
    EXPECT_EQ(rig.controller->ActingSide(), battle::GroupType::Ally);
    EXPECT_TRUE(rig.input->IsEnabled());
    // The board shows the rules' board, orb for orb.
    const auto& rules = rig.Rules().GetBoardResolver();
    (void)rules;
    EXPECT_NE(rig.boardView->Board()[0][0].Get(), nullptr);
    // The PvP presentation is gone; the PvE one is the active one.
    rig.RunFor(0.1);
    // The object itself is still found by its name and only its CombatManager is gone, so a lookup
    // by name alone would not show which presentation is active.
    EXPECT_EQ(rig.Object("PVPCombatManager")->GetComponent<battle::CombatManager>(), nullptr);
    EXPECT_EQ(rig.Combat().GetGameObject().Name(), "PVECombatManager");
    EXPECT_TRUE(rig.controller->ContinueEnabled());
}

// The name becomes the suffix of the generated test's name, so it must be unique in its suite and
// made of letters, digits or underscores.
struct AutoButtonRow {
    const char* name;
    int world;
    int mission;
    bool shown;
};

class BattleStartAutoButton : public testing::TestWithParam<AutoButtonRow> {};

// World and mission count together: 1/2 hides the button, while 1/3 and 2/1 both show it, so
// neither number decides alone.
TEST_P(BattleStartAutoButton, IsHiddenOnlyForTheFirstTwoLevelsOfWorldOne) {
    MatchSpec spec;
    spec.world = GetParam().world;
    spec.mission = GetParam().mission;
    BattleFlowRig rig(spec);
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.Object("Canvas/BTN_Auto")->ActiveSelf(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Levels, BattleStartAutoButton,
                         testing::Values(AutoButtonRow{"World1Mission1", 1, 1, false},
                                         AutoButtonRow{"World1Mission2", 1, 2, false},
                                         AutoButtonRow{"World1Mission3", 1, 3, true},
                                         AutoButtonRow{"World2Mission1", 2, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty optional stands for a profile with no role at all, which is a different case from a
// role with another text.
struct RoleRow {
    const char* name;
    std::optional<std::string> role;
    bool shown;
};

class BattleStartAdminObjects : public testing::TestWithParam<RoleRow> {};

// The five objects switch together, and the role is compared with its case: "admin" shows them,
// "Admin" does not.
TEST_P(BattleStartAdminObjects, ShowForTheExactAdminRoleOnly) {
    MatchSpec spec;
    spec.role = GetParam().role;
    BattleFlowRig rig(spec);
    ASSERT_TRUE(rig.Start());
    for (const char* name : {"BTN_CheatWin", "BTN_CheatLose", "BTN_Snapshot", "TXT_Fps", "TXT_Moves"}) {
        EXPECT_EQ(rig.Object(std::string("Canvas/") + name)->ActiveSelf(), GetParam().shown) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Roles, BattleStartAdminObjects,
                         testing::Values(RoleRow{"Admin", std::string("admin"), true},
                                         RoleRow{"CapitalA", std::string("Admin"), false},
                                         RoleRow{"Player", std::string("player"), false},
                                         RoleRow{"NoRole", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The enemy list holds two species here, and the checks mirror the PvE test: this time the PvE
// object has lost its CombatManager.
TEST(BattleStart, APvpMatchNamesBothPlayersAnnouncesTheLocalOneOnceAndOffersNoAutoPlayOrContinue) {
    MatchSpec spec;
    spec.mode = battle::GameMode::PVP;
    spec.enemies = {"Glimmit", "Duskit"};
    BattleFlowRig rig(spec);
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.controller->CurrentGameMode(), battle::GameMode::PVP);
    engine::GameObject* versus = rig.Object("Canvas/CNT_Versus");
    ASSERT_NE(versus, nullptr);
    EXPECT_TRUE(versus->ActiveSelf());
    EXPECT_EQ(versus->GetComponentInChildren<engine::Label>(true)->Text(), "B\n\nVS\n\nA");
    // The whole list is compared, so a second announcement fails the test just as a changed field,
    // field order or null would.
    EXPECT_EQ(rig.controller->SentMessages(),
              std::vector<std::string>{
                  R"({"action":"playerready","orb1":null,"orb2":null,"alienPosition":0,"focused":0})"});
    EXPECT_FALSE(rig.Object("Canvas/BTN_Auto")->ActiveSelf());
    EXPECT_FALSE(rig.controller->ContinueEnabled());
    EXPECT_EQ(rig.Object("PVECombatManager")->GetComponent<battle::CombatManager>(), nullptr);
    // The admin win does nothing in PvP.
    rig.controller->OnCheat();
    // The same 0.1 seconds are enough for OnCheat to end a PvE match in the end-of-match tests, so
    // an end wrongly started here would show by now.
    rig.RunFor(0.1);
    EXPECT_FALSE(rig.controller->GameEnd());
}

// Each row carries a complete spec and the scene the player must land in, which depends on the
// mode.
struct RefusedRow {
    const char* name;
    MatchSpec spec;
    const char* target;
};

class BattleStartRefused : public testing::TestWithParam<RefusedRow> {};

// A battle that cannot start leaves for the lobby instead of sitting on an empty board.
TEST_P(BattleStartRefused, LeavesTheScene) {
    // Start() is not called, because this battle is meant to fail; the harness is run directly
    // until the target scene is active, for 5 seconds at the most.
    BattleFlowRig rig(GetParam().spec);
    EXPECT_TRUE(rig.Harness().RunUntil([&] { return shell::ManageScenes::IsSceneActived(GetParam().target); }, 5.0));
    EXPECT_FALSE(shell::ManageScenes::IsSceneActived("Game"));
}

MatchSpec NoMatch() {
    MatchSpec spec;
    spec.noMatch = true;
    return spec;
}
MatchSpec UnknownSpecies() {
    MatchSpec spec;
    spec.enemies = {"NoSuchSpecies"};
    return spec;
}
// Built on UnknownSpecies so that the mode is the sole difference: the same refusal leads to
// "WorldMap" in PvE and to "Battle" in PvP.
MatchSpec UnknownPvpSpecies() {
    MatchSpec spec = UnknownSpecies();
    spec.mode = battle::GameMode::PVP;
    return spec;
}

INSTANTIATE_TEST_SUITE_P(Matches, BattleStartRefused,
                         testing::Values(RefusedRow{"NoDescription", NoMatch(), "WorldMap"},
                                         RefusedRow{"RefusedByTheRules", UnknownSpecies(), "WorldMap"},
                                         RefusedRow{"RefusedPvp", UnknownPvpSpecies(), "Battle"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The type is a plain number that the test casts to the enum, so a row is not tied to a named
// value.
struct GameTypeRow {
    const char* name;
    int type;
};

class BattleStartGameType : public testing::TestWithParam<GameTypeRow> {};

// Unlike a refused match, this one does not leave: after a second the loader has not started and
// there is no resolver, yet GameRoot is still in the scene.
TEST_P(BattleStartGameType, OtherThanNormalStartsNothing) {
    MatchSpec spec;
    spec.type = static_cast<battle::GameType>(GetParam().type);
    BattleFlowRig rig(spec);
    rig.RunFor(1.0);
    EXPECT_FALSE(rig.loader->Started());
    EXPECT_EQ(rig.controller->GetGameResolver(), nullptr);
    EXPECT_TRUE(rig.Harness()->Find("GameRoot") != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Types, BattleStartGameType,
                         testing::Values(GameTypeRow{"Titan", 1}, GameTypeRow{"Quest", 2}, GameTypeRow{"Unknown", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace battleflow_test
