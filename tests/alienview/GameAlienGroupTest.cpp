/*
 * Checks a row of creatures as a group: placement, reloading, dead entries, the count of deaths,
 * focus and the victory show. Entries builds the squad, the fixture's Row supplies a row of fixed
 * size, and Initialize turns the entries into creatures that the tests then hit, select or tap.
 * The row listens to its creatures, so tests act on a creature and read the outcome from the row.
 * Tests that loop over several rows share one rig, so they destroy a row's creatures before the
 * next pass.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "alienview/AlienRig.h"
#include "battle/view/AlienSkeletonGraphic.h"
#include "engine/effects/SkeletonGraphic.h"

namespace battle {
namespace {

using alienview_test::AlienRig;

// Builds living creatures with squad positions 0 to count - 1. Attack runs from 10 upwards, so the
// creature at index 2 can be recognised later by its attack of 12.
std::vector<AlienSnapshot> Entries(int count, GroupType side) {
    std::vector<AlienSnapshot> entries;
    for (int i = 0; i < count; ++i) {
        AlienSnapshot entry;
        entry.squadPosition = i;
        entry.alienModel = AlienRig::Model(side);
        entry.alienModel.Attack = 10 + i;  // tells the creatures apart
        entries.push_back(entry);
    }
    return entries;
}

class CreatureRow : public ::testing::Test {
protected:
    GameAlienGroup& Row(GroupType side) {
        GameAlienGroup& row = rig.Row(side);
        // Placement depends on the row's size, so it is fixed before Initialize; the expected
        // coordinates below hold for this width and height.
        row.GetGameObject().SetUiRectSize({530.f, 200.f});
        return row;
    }
    // Lists the creatures in the order of the row's child objects, which differs from the squad
    // order in AllAliens() as soon as there is a back row.
    static std::vector<GameAlienController*> Children(const GameAlienGroup& row) {
        std::vector<GameAlienController*> children;
        for (engine::GameObject* child : row.GetGameObject().Children()) {
            children.push_back(child->GetComponent<GameAlienController>());
        }
        return children;
    }

    AlienRig rig;
};

TEST_F(CreatureRow, PlacesFrontAndBackRowsBySquadSize) {
    struct Case {
        int size;
        std::vector<int> back;
        std::vector<int> childOrder;
    };
    // childOrder holds squad indices. In a squad of five, 3 and 1 form the back row and come
    // first, then 0, 2 and 4 follow as the front row. Squads of three or fewer in these cases have
    // no back row and keep their own order.
    for (const Case& row :
         {Case{5, {1, 3}, {3, 1, 0, 2, 4}}, Case{4, {1, 2}, {2, 1, 0, 3}}, Case{3, {}, {0, 1, 2}}, Case{1, {}, {0}}}) {
        SCOPED_TRACE(row.size);
        GameAlienGroup& group = Row(GroupType::Ally);
        group.Initialize(Entries(row.size, GroupType::Ally), GameMode::PVE);
        ASSERT_EQ(group.AllAliens().size(), static_cast<std::size_t>(row.size));
        std::vector<GameAlienController*> expectedOrder;
        for (int index : row.childOrder) expectedOrder.push_back(group.AllAliens()[index].Get());
        EXPECT_EQ(Children(group), expectedOrder) << "the row's children are its creatures, back row first";
        for (int i = 0; i < row.size; ++i) {
            GameAlienController& alien = *group.AllAliens()[i];
            const bool back = std::find(row.back.begin(), row.back.end(), i) != row.back.end();
            const engine::Vector3 position = alien.GetGameObject().LocalPosition();
            EXPECT_FLOAT_EQ(alien.GetGameObject().UiRectSize().x, 100.f);
            EXPECT_FLOAT_EQ(position.y, back ? 270.f : 100.f) << i;
            // The bars sit on canvases of their own, so child order alone does not settle their
            // layering; front creatures get 3 to stay above the back row's 2.
            EXPECT_EQ(alien.View()->m_barCanvas->SortingOrder(), back ? 2 : 3) << i;
        }
        if (row.size == 5) {
            // A width of 530 shared by five gives slots of 106: index 1 is centred at 1.5 * 106 =
            // 159 and index 2 at 2.5 * 106 = 265.
            EXPECT_FLOAT_EQ(group.AllAliens()[1]->GetGameObject().LocalPosition().x, 159.f);
            EXPECT_FLOAT_EQ(group.AllAliens()[2]->GetGameObject().LocalPosition().x, 265.f);
        }
        EXPECT_EQ(group.SquadSize(), row.size);
        // Each pass creates another row on the same canvas, so the old creatures are destroyed and
        // a frame is run before the next size is tried.
        group.DestroyAlienObjects();
        rig.Frames(1);
    }
}

TEST_F(CreatureRow, EnemyRowReloadKeepsItsFirstCreaturesWithOnlyTheNewTapListener) {
    GameAlienGroup& row = Row(GroupType::Enemy);
    std::vector<std::string> taps;
    // The label is captured by value because the returned listener outlives this call, while taps
    // belongs to the test and is shared by reference.
    const auto recording = [&taps](std::string label) {
        return [&taps, label](GameAlienController& alien) {
            taps.push_back(label + ":" + std::to_string(alien.AttackDamage()));
        };
    };
    row.Initialize(Entries(5, GroupType::Enemy), GameMode::PVE, recording("old"));
    // A copy of the list, so it still refers to all five creatures after the row has shrunk. Its
    // handles read as null once their creature is destroyed, which is how the loss of the last two
    // is seen.
    const GameAlienGroup::AlienList before = row.AllAliens();

    row.Initialize(Entries(3, GroupType::Enemy), GameMode::PVE, recording("new"));
    rig.Frames(1);
    ASSERT_EQ(row.AllAliens().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(row.AllAliens()[i], before[i]);
    EXPECT_EQ(before[3].Get(), nullptr);
    EXPECT_EQ(before[4].Get(), nullptr);
    EXPECT_EQ(row.GetGameObject().ChildCount(), 3u);
    for (const auto& alien : row.AllAliens()) {
        alien->ButtonEvents->onClick.Invoke();
        alien->EnergyButtonEvents->onClick.Invoke();
    }
    // Every creature has two buttons that lead to the same listener, hence two entries for each
    // attack value. An "old" entry would mean that reloading had added a listener to a kept
    // creature instead of replacing it.
    EXPECT_EQ(taps, (std::vector<std::string>{"new:10", "new:10", "new:11", "new:11", "new:12", "new:12"}));

    // Growing again keeps the three survivors and creates two more. Passing no tap listener is
    // allowed.
    row.Initialize(Entries(5, GroupType::Enemy), GameMode::PVE, nullptr);
    ASSERT_EQ(row.AllAliens().size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(row.AllAliens()[i], before[i]);
    EXPECT_EQ(row.GetGameObject().ChildCount(), 5u);
    EXPECT_EQ(row.AllAliens()[4]->GetGameObject().Name(), "CNT_Alien(Clone)");
    EXPECT_NE(row.GetGameObject().FindChild("CNT_Alien(Clone)/CNT_Visual/CNT_BarContainer/IMG_EnergyBar"), nullptr);
}

TEST_F(CreatureRow, DeadEntriesLoadVanishedInPveAndDefeatedInPvp) {
    for (GameMode mode : {GameMode::PVE, GameMode::PVP}) {
        SCOPED_TRACE(static_cast<int>(mode));
        GameAlienGroup& row = Row(GroupType::Enemy);
        std::vector<AlienSnapshot> entries = Entries(2, GroupType::Enemy);
        // Both fields are set because the entry describes a creature that died before the row was
        // loaded, not one killed by a hit here.
        entries[1].alienModel.Alive = false;
        entries[1].alienModel.CurrentEnergy = 0;
        entries[0].alienModel.UltimateAvailable = true;
        row.Initialize(entries, mode);
        rig.RunFor(0.6);
        GameAlienView& dead = *row.AllAliens()[1]->View();
        EXPECT_EQ(dead.m_visual->ActiveSelf(), mode == GameMode::PVP);
        EXPECT_EQ(dead.m_stunEffect->ActiveSelf(), mode == GameMode::PVP);
        EXPECT_TRUE(row.AllAliens()[0]->View()->m_chargedUltimateBar->ActiveSelf()) << "ready from its entry";
        EXPECT_FALSE(dead.m_chargedUltimateBar->ActiveSelf());
        // Aliens() leaves out the dead creature, whereas AllAliens() still holds both.
        EXPECT_EQ(row.Aliens().size(), 1u);
        row.DestroyAlienObjects();
        rig.Frames(1);
    }
}

TEST_F(CreatureRow, CountsDeathsUpToTheSquadAndRaisesAllDeadOnEveryLaterOne) {
    GameAlienGroup& row = Row(GroupType::Ally);
    row.Initialize(Entries(3, GroupType::Ally), GameMode::PVE);
    int allDead = 0;
    int enemyDrops = 0;
    row.OnAllAliensDied.Add([&allDead](GroupType side) {
        EXPECT_EQ(side, GroupType::Ally);
        ++allDead;
    });
    row.OnEnemyAlienDie.Add([&enemyDrops](GameAlienController&) { ++enemyDrops; });
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(row.IsAllGroupDead());
        // 500 is far above the 100 energy, so each hit is one death; the event must fire at the
        // third and not earlier.
        row.AllAliens()[i]->SubstractEnergy(500, false, false);
        EXPECT_EQ(allDead, i == 2 ? 1 : 0);
    }
    EXPECT_TRUE(row.IsAllGroupDead());
    // Reports a fourth death for a squad of three. The event is raised again, but IsAllGroupDead
    // compares for equality, and 4 is not 3, so it turns false.
    row.RefreshAlienDeads(*row.AllAliens()[0]);
    EXPECT_EQ(allDead, 2);
    EXPECT_FALSE(row.IsAllGroupDead()) << "only at exactly the squad size";
    EXPECT_EQ(enemyDrops, 0);

    rig.RunFor(0.6);
    // Resetting the count also brings the creatures back to life, with the bars refilling over the
    // following 0.4 s.
    row.ResetAlienDeads();
    EXPECT_EQ(row.AliensDead(), 0);
    rig.RunFor(0.4);
    for (const auto& alien : row.AllAliens()) {
        EXPECT_TRUE(alien->IsAlive());
        EXPECT_TRUE(alien->IsFullHP());
        EXPECT_EQ(alien->View()->m_healthBarSlider->Value(), 1.f);
        const auto* track =
            alien->View()->SkeletonAnimation()->GetSkeletonGraphic()->GetAnimationState()->GetCurrent(0).Get();
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->AnimationName(), "IDLE");
        EXPECT_EQ(track->TimeScale(), 1.f);
    }
}

TEST_F(CreatureRow, FocusFollowsSelection) {
    GameAlienGroup& row = Row(GroupType::Enemy);
    row.Initialize(Entries(2, GroupType::Enemy), GameMode::PVE);
    GameAlienController& second = *row.AllAliens()[1];
    second.Select();
    EXPECT_EQ(row.FocusedAlien(), &second);
    EXPECT_EQ(row.GetAlienPosition(&second), 1);
    second.Deselect();
    EXPECT_EQ(row.FocusedAlien(), nullptr);
    // A null creature gives -1, and position 2 in a squad of two gives null, so callers can ask
    // without checking first.
    EXPECT_EQ(row.GetAlienPosition(nullptr), -1);
    EXPECT_EQ(row.GetAlienAtPosition(2), nullptr);
    EXPECT_EQ(row.GetAlienControllers(board::ElementType::Fire).size(), 2u);
    EXPECT_TRUE(row.GetAlienControllers(board::ElementType::Water).empty());
}

TEST_F(CreatureRow, VictoryPlaysEachSoundOnlyWithSoundOn) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn);
        backend::LoginHandler::LoginData()->SoundFxEnabled = soundOn;
        GameAlienGroup& row = Row(GroupType::Ally);
        row.Initialize(Entries(2, GroupType::Ally), GameMode::PVE);
        rig.Frames(1);
        // The map names a sound for the first creature only, and without the "Audio/" prefix under
        // which the clip is registered. The second creature has no entry but must still play its
        // looping fanfare.
        const std::map<const GameAlienController*, std::string> sounds{{row.AllAliens()[0].Get(), "Craby_Celebration"}};
        row.PlayGroupAllyVictory(&sounds);
        EXPECT_EQ(rig.Playing("Audio/Craby_Celebration"), soundOn ? 1 : 0);
        const auto* track = row.AllAliens()[1]
                                ->View()
                                ->SkeletonAnimation()
                                ->GetSkeletonGraphic()
                                ->GetAnimationState()
                                ->GetCurrent(0)
                                .Get();
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->AnimationName(), "FANFARE");
        EXPECT_TRUE(track->Loop());
        // A null map is accepted as a victory without sounds.
        row.PlayGroupAllyVictory(nullptr);
        // Both passes share the rig's sound sources, so the celebration clip must have ended
        // before the silent pass expects a count of 0.
        rig.RunFor(6.0);
        row.DestroyAlienObjects();
        rig.Frames(1);
    }
}

}  // namespace
}  // namespace battle
