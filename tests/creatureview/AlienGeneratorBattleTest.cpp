/*
 * Checks how a row of creatures is resized, wired to taps and filled from snapshots, with a light
 * component in place of the real creature. The factory is a template over the creature type, so
 * FakeAlien needs only the members it uses, and its counters show what was called. The row is a
 * list of references owned by the test; each reload changes it in place, and a reference to a
 * destroyed creature then reads as null.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/view/AlienGenerator.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "shell/widgets/ButtonEvents.h"

namespace battle {
namespace {

// Stands in for the on-screen creature: what the factory needs of it, and a
// record of what it was asked.
class FakeAlien : public engine::Component {
public:
    void LoadGameAlienController(const GameAlienModel& model, GameMode mode) {
        loadedName = model.Name;
        loadedMode = mode;
        ++loads;
    }
    void SetUltimateAvailable() { ++readyLooks; }

    // The factory is instantiated with this type and reaches both buttons by member name, so these
    // names have to stay the same as the real creature's.
    engine::Ref<shell::ButtonEvents> ButtonEvents;
    engine::Ref<shell::ButtonEvents> EnergyButtonEvents;
    std::string loadedName;
    GameMode loadedMode = GameMode::PVE;
    int loads = 0;
    int readyLooks = 0;
};

// Builds each creature the template makes. Both buttons are set here, before the factory hands the
// creature back, so that it can attach tap listeners to them.
void BuildFakeAlien(engine::GameObject& root) {
    auto& alien = root.AddComponent<FakeAlien>();
    alien.ButtonEvents = root.CreateChild("IMG_Alien").AddComponent<shell::ButtonEvents>();
    alien.EnergyButtonEvents = root.CreateChild("IMG_EnergyBar").AddComponent<shell::ButtonEvents>();
}

// Only the name and the ready flag are filled in, as the fake records nothing else from the model.
AlienSnapshot Entry(std::string name, bool ultimateReady) {
    AlienSnapshot entry;
    entry.alienModel.Name = std::move(name);
    entry.alienModel.UltimateAvailable = ultimateReady;
    return entry;
}

class AlienRowFactory : public ::testing::Test {
protected:
    using Aliens = std::vector<engine::Ref<FakeAlien>>;

    // Without the extra frame, surplus creatures would still be alive and the null checks on old
    // references would fail.
    void Reload(Aliens& aliens, int count, std::function<void(FakeAlien&)> onTap) {
        AlienGenerator::InstantiateAlienControllerEnemies<FakeAlien>(aliens, m_template, count, std::move(onTap));
        m_harness.RunFrames(1);  // destroys happen at the end of the frame
    }
    // The label tells listeners of different reloads apart. It is captured by value because the
    // callback stays on the buttons long after this call returns.
    std::function<void(FakeAlien&)> Recording(std::string label) {
        return [this, label](FakeAlien& alien) { taps.push_back(label + ":" + alien.GetGameObject().Name()); };
    }
    static void TapBoth(FakeAlien& alien) {
        alien.ButtonEvents->onClick.Invoke();
        alien.EnergyButtonEvents->onClick.Invoke();
    }

    engine::TestHarness m_harness;
    engine::ObjectTemplate m_template{"CNT_Alien", &BuildFakeAlien};
    std::vector<std::string> taps;
};

TEST_F(AlienRowFactory, ReloadingKeepsTheFirstCreaturesWithOnlyTheNewTapListener) {
    Aliens aliens;
    Reload(aliens, 5, Recording("old"));
    ASSERT_EQ(aliens.size(), 5u);
    for (std::size_t i = 0; i < aliens.size(); ++i) aliens[i]->GetGameObject().SetName("alien" + std::to_string(i));
    // A copy of the references, used later to tell whether a creature was kept, replaced or
    // destroyed after the list itself has changed.
    const Aliens before = aliens;

    Reload(aliens, 3, Recording("new"));

    ASSERT_EQ(aliens.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(aliens[i], before[i]);
    EXPECT_EQ(before[3].Get(), nullptr);
    EXPECT_EQ(before[4].Get(), nullptr);
    for (const auto& alien : aliens) TapBoth(*alien);
    // Each creature appears twice because both of its buttons are tapped. A leftover listener from
    // the first load would add "old:" entries.
    EXPECT_EQ(taps, (std::vector<std::string>{"new:alien0", "new:alien0", "new:alien1", "new:alien1", "new:alien2",
                                              "new:alien2"}));

    // Growing from 3 to 5 keeps the three survivors and makes two new ones. The new ones carry the
    // template's clone name instead of one given by this test, and have no parent.
    Reload(aliens, 5, Recording("more"));
    ASSERT_EQ(aliens.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(aliens[i], before[i]);
    EXPECT_EQ(aliens[3]->GetGameObject().Name(), "CNT_Alien(Clone)");
    EXPECT_EQ(aliens[3]->GetGameObject().Parent(), nullptr);

    taps.clear();
    // A null callback still removes the "more" listeners and adds none, so taps go unheard.
    Reload(aliens, 5, nullptr);
    for (const auto& alien : aliens) TapBoth(*alien);
    EXPECT_TRUE(taps.empty());

    Reload(aliens, 0, Recording("none"));
    EXPECT_TRUE(aliens.empty());
    EXPECT_EQ(before[0].Get(), nullptr);
}

TEST_F(AlienRowFactory, EntriesLoadInOrderAndOnlyReadyOnesShowTheReadyLook) {
    Aliens aliens;
    const std::vector<AlienSnapshot> entries{Entry("Craby", false), Entry("Bug_r", true), Entry("Cindrel", false)};

    AlienGenerator::LoadGameAlienControllerFromResolver<FakeAlien>(aliens, m_template, entries, GroupType::Ally,
                                                                   GameMode::PVP);

    ASSERT_EQ(aliens.size(), 3u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(aliens[i]->loadedName, entries[i].alienModel.Name);
        EXPECT_EQ(aliens[i]->loadedMode, GameMode::PVP);
        EXPECT_EQ(aliens[i]->loads, 1);
        // Counting the calls catches a ready look asked for twice as well as one shown on a
        // creature that is not ready.
        EXPECT_EQ(aliens[i]->readyLooks, entries[i].alienModel.UltimateAvailable ? 1 : 0);
    }

    // Slot 2 held Cindrel, which was not ready, so its count was 0 and the 1 below comes from this
    // call alone. The creature is loaded again in place, and the row keeps its length of 3.
    AlienGenerator::LoadGameAlienControllerEnemy(*aliens[2], Entry("Croki", true), GameMode::PVE);
    EXPECT_EQ(aliens[2]->loadedName, "Croki");
    EXPECT_EQ(aliens[2]->loadedMode, GameMode::PVE);
    EXPECT_EQ(aliens[2]->readyLooks, 1);
    EXPECT_EQ(aliens.size(), 3u);
}

}  // namespace
}  // namespace battle
