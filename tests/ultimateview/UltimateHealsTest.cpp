/*
 * Feeds hand-built heal records to ShowUltimateHeals over a real row of three allied creatures and
 * checks the energies and the effect that result. Each table row supplies the heal entries, the
 * energies expected afterwards and whether the effect of the creature at position 0 should play.
 * The row is set up and given two frames before the record is shown, energies are read straight
 * after the call, and the effect is looked at three frames later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestNames.h"
#include "alienview/AlienRig.h"
#include "battle/rules/CombatSnapshot.h"
#include "battle/view/Ultimate.h"
#include "battle/view/UltimateManager.h"

namespace battle {
namespace {

using alienview_test::AlienRig;

AlienSnapshot Snapshot(int position, GroupType side, int energy) {
    AlienSnapshot entry;
    entry.squadPosition = position;
    entry.alienModel = AlienRig::Model(side);
    entry.alienModel.CurrentEnergy = energy;
    entry.alienModel.UltimateType = UltimateType::AreaHeal;
    return entry;
}

// The amount healed travels in the Damage field. The energy of 50 matches what positions 1 and 2
// start with in the test.
DefenderDamage Healed(int position, int life) {
    DefenderDamage entry;
    entry.Item1 = Snapshot(position, GroupType::Ally, 50);
    entry.Item2.Damage = life;
    return entry;
}

struct HealRow {
    std::string name;
    bool overRow;
    std::vector<DefenderDamage> entries;
    std::vector<int> energies;  // of the three allies afterwards
    bool effectPlays;
};

class UltimateHeals : public ::testing::TestWithParam<HealRow> {};

TEST_P(UltimateHeals, HealEveryEntryAtOnceAndPlayTheEffectOverTheFirstOnly) {
    const HealRow& row = GetParam();
    AlienRig rig;
    auto& allies = rig.Row(GroupType::Ally);
    allies.Initialize({Snapshot(0, GroupType::Ally, 100), Snapshot(1, GroupType::Ally, 50),
                       Snapshot(2, GroupType::Ally, 50)},
                      GameMode::PVE);
    rig.Frames(2);
    UltimateManager* effect = allies.GetAlienAtPosition(0)->GetUltimateManager();
    ASSERT_NE(effect, nullptr);
    ASSERT_FALSE(effect->GetGameObject().ActiveSelf());

    AlienAttacker record;
    record.Attacker = Snapshot(0, GroupType::Ally, 100);
    record.AlienDefenderDamage = row.entries;
    // Only the ally side has a row here; the other side answers with null.
    const UltimateRowLookup rowOf = [&](GroupType side) { return side == GroupType::Ally ? &allies : nullptr; };
    ShowUltimateHeals(record, rowOf, row.overRow);

    for (int i = 0; i < 3; ++i) {
        // No frame has run since the call, so every heal must land at once: 50 + 30 gives 80,
        // while 50 + 80 stops at 100.
        EXPECT_EQ(allies.GetAlienAtPosition(i)->GetAlienModel().CurrentEnergy, row.energies[i]) << i;
    }
    rig.Frames(3);
    EXPECT_EQ(effect->GetGameObject().ActiveSelf(), row.effectPlays);
    // Leaving here also keeps the lookup below from using an empty entry list or position 9, which
    // has no creature.
    if (!row.effectPlays) return;
    // The effect point is the row's or the first healed creature's centre.
    engine::GameObject& over =
        row.overRow ? allies.GetGameObject() : allies.GetAlienAtPosition(row.entries[0].Item1.squadPosition)->GetGameObject();
    EXPECT_NEAR(effect->GetGameObject().Position().x, over.WorldUiRect().Center().x, 1e-3);
    EXPECT_NEAR(effect->GetGameObject().Position().y, over.WorldUiRect().Center().y - 0.3f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Records, UltimateHeals,
    ::testing::Values(HealRow{"AreaOverTheRow", true, {Healed(1, 30), Healed(2, 80)}, {100, 80, 100}, true},
                      HealRow{"SingleOverTheFirstHealed", false, {Healed(2, 10), Healed(1, 10)}, {100, 60, 60}, true},
                      HealRow{"NoEntriesHealsNobody", true, {}, {100, 50, 50}, false},
                      HealRow{"PositionOutsideTheRowIsSkipped", false, {Healed(9, 10), Healed(1, 10)},
                              {100, 60, 50}, false}),
    testnames::RowName{});

}  // namespace
}  // namespace battle
