/*
 * Checks how badge counts and lists of new creature names are kept in the preferences. An
 * in-memory store stands behind the manager, so the tests can read the saved keys directly, while
 * a listener records each announced value beside the value stored at that moment.
 */
#include "shell/BadgeManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/testing/TestHarness.h"
#include "platform/testing/MemoryPreferences.h"

namespace shell {
namespace {

class BadgeManagerTest : public ::testing::Test {
protected:
    BadgeManagerTest() {
        m_manager.OnBadgeValueChange.Add([this](BadgeType type, std::int32_t value) {
            m_announced.emplace_back(type, value);
            // Reading the manager from inside the callback shows whether the new value is stored
            // before or after the announcement.
            m_storedDuringAnnouncement.push_back(m_manager.GetCurrentValue(type));
        });
    }

    platform::MemoryPreferences m_preferences;
    BadgeManager m_manager{m_preferences};
    std::vector<std::pair<BadgeType, int>> m_announced;
    std::vector<int> m_storedDuringAnnouncement;
};

TEST_F(BadgeManagerTest, CountersAreAnnouncedThenStored) {
    m_manager.UpdateBadge(BadgeType::Mails, 3, true);
    // With false the amount is added: 3 + 2 announces 5, while the listener still reads the stored
    // 3.
    m_manager.UpdateBadge(BadgeType::Mails, 2, false);
    EXPECT_EQ(m_preferences.GetInt("BadgeNotification_Mails"), 5);
    EXPECT_EQ(m_announced, (std::vector<std::pair<BadgeType, int>>{{BadgeType::Mails, 3}, {BadgeType::Mails, 5}}));
    EXPECT_EQ(m_storedDuringAnnouncement, (std::vector<int>{0, 3}));

    m_manager.ResetBadge(BadgeType::Mails);
    EXPECT_FALSE(m_preferences.HasKey("BadgeNotification_Mails"));
    EXPECT_EQ(m_manager.GetCurrentValue(BadgeType::Mails), 0);
}

TEST_F(BadgeManagerTest, CreatureListsKeepEachNameOnce) {
    m_manager.UpdateAlienBadge(BadgeType::Squad, "Pyro");
    m_manager.UpdateAlienBadge(BadgeType::Squad, "Pyro");
    m_manager.UpdateAlienBadge(BadgeType::Squad, "Aqua");
    EXPECT_EQ(m_preferences.GetString("BadgeNotification_SquadList"), R"(["Pyro","Aqua"])");
    // For a list badge the value is the number of names, so the repeated Pyro does not raise it.
    EXPECT_EQ(m_manager.GetCurrentValue(BadgeType::Squad), 2);

    m_manager.RemoveSquadAlienBadge(BadgeType::Squad, "Nobody");
    EXPECT_EQ(m_manager.GetCurrentValue(BadgeType::Squad), 2);
    m_manager.RemoveSquadAlienBadge(BadgeType::Squad, "Pyro");
    EXPECT_EQ(m_manager.GetCurrentNewAliensList(BadgeType::Squad), (std::vector<std::string>{"Aqua"}));
    EXPECT_EQ(m_manager.GetCurrentValue(BadgeType::Squad), 1);

    // Text that does not parse as a list reads as an empty one instead of failing.
    m_preferences.SetString("BadgeNotification_KarvodexList", "{broken");
    EXPECT_TRUE(m_manager.GetCurrentNewAliensList(BadgeType::Karvodex).empty());
}

}  // namespace
}  // namespace shell
