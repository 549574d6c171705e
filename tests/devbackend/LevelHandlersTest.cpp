#include "devbackend/LevelHandlers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/GameTables.h"
#include "data/LevelRecords.h"
#include "data/LootRecords.h"
#include "data/ProfileData.h"
#include "devbackend/FixtureTables.h"
#include "json/Json.h"

namespace devbackend {
namespace {

std::string StartArguments(const char* world, const char* node) {
    return std::string(R"({"LevelType":"worldmap","World":")") + world + R"(","Node":")" + node + R"("})";
}

class LevelHandlersTest : public testing::Test {
protected:
    void SetUp() override {
        m_tables = m_fixtureTables.Current()->tables;
        ASSERT_TRUE(m_tables->Worlds.Has());
        const std::optional<std::string> text =
            ReadFixtureFile(std::filesystem::path(KARVO_FIXTURES_DIR) / "devbackend/default-profile.json");
        ASSERT_TRUE(text);
        ASSERT_TRUE(json::Read(*text, m_profile));
    }

    CommandEndpoint::Outcome Run(const std::string& command, const std::string& arguments) {
        CommandEndpoint::Context context{m_userId, command, arguments, 1000, m_profile, true};
        return command == "StartLevel" ? m_handlers.StartLevel(context) : m_handlers.AddLoots(context);
    }

    // The result the client would send for the profile's current level.
    std::string Result(bool won, int stars) {
        data::MatchResult result;
        result.WonMatch = won;
        result.StarsWon = stars;
        result.CurrentLevel = m_profile.CurrentLevel;
        return json::Write(result);
    }

    int Stars(int world, int node) const {
        const auto worldIt = m_profile.NodesStatus->find(world);
        if (worldIt == m_profile.NodesStatus->end()) return -1;
        const auto nodeIt = worldIt->second.Nodes.find(node);
        return nodeIt == worldIt->second.Nodes.end() ? -1 : nodeIt->second.Stars;
    }

    const std::string m_userId = "user-1";
    FixtureTables m_fixtureTables{std::filesystem::path(KARVO_FIXTURES_DIR) / "tables/props.json"};
    std::shared_ptr<const data::GameTables> m_tables;
    LevelHandlers m_handlers{[this] { return m_tables; }};
    data::ProfileData m_profile;
};

TEST_F(LevelHandlersTest, StartLevelMakesAReachedNodeTheCurrentLevel) {
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "1")).result, data::ProfileResolverResult::OK);
    ASSERT_TRUE(m_profile.CurrentLevel);
    const data::RichLevelData& level = *m_profile.CurrentLevel;
    EXPECT_EQ(level.number, "1");
    EXPECT_EQ(level.world, "1");
    EXPECT_EQ(level.node, "1");
    EXPECT_EQ(level.lifes, "5");
    EXPECT_EQ(level.level, m_tables->Levels->FindValue("1")->level);
    ASSERT_TRUE(level.colorBag);
    EXPECT_EQ(level.colorBag->size(), 5u);
    ASSERT_TRUE(level.loots);
    EXPECT_EQ(level.loots->size(), 3u);
    EXPECT_EQ(m_profile.StartMatch, 1000);

    // Node 2 is not reached yet, world 3 does not exist: KO, the profile as it was.
    const data::ProfileData before = m_profile;
    for (const auto& [world, node] : {std::pair{"1", "2"}, std::pair{"3", "1"}, std::pair{"2", "1"}}) {
        EXPECT_EQ(Run("StartLevel", StartArguments(world, node)).result, data::ProfileResolverResult::KO)
            << world << "/" << node;
        EXPECT_EQ(m_profile, before);
    }
}

TEST_F(LevelHandlersTest, MalformedArgumentsAreRefused) {
    for (const std::string arguments :
         {std::string("[]"), std::string(R"({"LevelType":"quest","World":"1","Node":"1"})"),
          StartArguments("1", "x"), StartArguments("", "1"), std::string(R"({"LevelType":"worldmap","World":"1"})")}) {
        EXPECT_THROW(Run("StartLevel", arguments), CommandEndpoint::CommandRefused) << arguments;
    }
    EXPECT_THROW(Run("AddLoots", "\"nope\""), CommandEndpoint::CommandRefused);
}

TEST_F(LevelHandlersTest, AddLootsKeepsTheBestStarsAndOpensTheNextNode) {
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "1")).result, data::ProfileResolverResult::OK);
    const int xpBefore = m_profile.XP;
    const CommandEndpoint::Outcome first = Run("AddLoots", Result(true, 2));
    ASSERT_TRUE(first.meta);
    data::Loot loot;
    ASSERT_TRUE(json::Read(*first.meta, loot));
    EXPECT_EQ(loot.StarsUnlocked, 0);
    EXPECT_EQ(loot.NewStarsUnlocked, (std::vector<int>{0, 1}));
    // The tables' "Xp" arrives as "XP", in the meta and in the profile.
    EXPECT_FALSE(loot.Currencies.contains("Xp"));
    ASSERT_TRUE(loot.Currencies.contains("XP"));
    EXPECT_EQ(loot.Currencies["XP"], 22);
    EXPECT_EQ(m_profile.XP, xpBefore + 22);
    EXPECT_EQ(Stars(1, 1), 2);
    EXPECT_EQ(Stars(1, 2), 0);

    // Replayed with fewer stars: the node keeps 2, nothing is new.
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "1")).result, data::ProfileResolverResult::OK);
    ASSERT_TRUE(json::Read(*Run("AddLoots", Result(true, 1)).meta, loot));
    EXPECT_EQ(loot.StarsUnlocked, 2);
    EXPECT_EQ(loot.NewStarsUnlocked, std::vector<int>{});
    EXPECT_EQ(Stars(1, 1), 2);

    // Lost: no loot, no stars, no new node.
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "2")).result, data::ProfileResolverResult::OK);
    ASSERT_TRUE(json::Read(*Run("AddLoots", Result(false, 0)).meta, loot));
    EXPECT_TRUE(loot.Currencies.empty());
    EXPECT_EQ(Stars(1, 2), 0);
    EXPECT_EQ(Stars(1, 3), -1);
}

TEST_F(LevelHandlersTest, AResultOfAnotherLevelAnswersKOAndChangesNothing) {
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "1")).result, data::ProfileResolverResult::OK);
    std::string other = Result(true, 3);
    data::MatchResult result;
    ASSERT_TRUE(json::Read(other, result));
    result.CurrentLevel->node = "2";
    const data::ProfileData before = m_profile;
    const CommandEndpoint::Outcome outcome = Run("AddLoots", json::Write(result));
    EXPECT_EQ(outcome.result, data::ProfileResolverResult::KO);
    EXPECT_EQ(m_profile, before);
}

TEST_F(LevelHandlersTest, AWorldsLastNodeOpensTheNextWorldAndARisenLevelAnswersLevelUp) {
    (*m_profile.NodesStatus)[1].Nodes[12] = data::NodeData(0);
    m_profile.XP = 99; // 100 reaches level 1
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "12")).result, data::ProfileResolverResult::OK);
    EXPECT_EQ(Run("AddLoots", Result(true, 3)).result, data::ProfileResolverResult::LEVELUP);
    EXPECT_EQ(Stars(1, 12), 3);
    EXPECT_EQ(Stars(1, 13), -1);
    EXPECT_EQ(Stars(2, 1), 0);

    ASSERT_EQ(Run("StartLevel", StartArguments("2", "1")).result, data::ProfileResolverResult::OK);
    EXPECT_EQ(Run("AddLoots", Result(true, 1)).result, data::ProfileResolverResult::OK);
}

} // namespace
} // namespace devbackend
