/*
 * Exercises the start and report commands for a level, mostly by calling the handlers directly on
 * one in-memory profile and once through the command endpoint with a profile store. A start writes
 * the current level into the profile and is also remembered by the handlers per user. A report
 * must then echo that level and uses the start up, so the tests run StartLevel before AddLoots and
 * build the report from the profile as it stands after the start. Refusals come in two kinds: KO
 * for a well-formed request that does not fit the state, and an exception for arguments that
 * cannot be read.
 */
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
#include "devbackend/ProfileStore.h"
#include "devbackend/QueueEntry.h"
#include "devbackend/ServerRequest.h"
#include "devbackend/ServerResponse.h"
#include "json/Json.h"

namespace devbackend {
namespace {

// Splices both values in without escaping, so they must hold no quote or backslash. They are
// strings even for numbers: "1" and "2" give "World":"1","Node":"2", and a value like "x" can be
// passed to test the refusal.
std::string StartArguments(const char* world, const char* node) {
    return std::string(R"({"LevelType":"worldmap","World":")") + world + R"(","Node":")" + node + R"("})";
}

class LevelHandlersTest : public testing::Test {
protected:
    void SetUp() override {
        // Keeps a shared snapshot of the tables, so the expected values the tests look up come
        // from the same object the handlers are given.
        m_tables = m_fixtureTables.Current()->tables;
        ASSERT_TRUE(m_tables->Worlds.Has());
        const std::optional<std::string> text =
            ReadFixtureFile(std::filesystem::path(KARVO_FIXTURES_DIR) / "devbackend/default-profile.json");
        ASSERT_TRUE(text);
        ASSERT_TRUE(json::Read(*text, m_profile));
    }

    // Runs one command on m_profile, whose changes the tests then read back directly. Any name
    // other than "StartLevel" ends up in AddLoots, so a mistyped command would not be reported
    // here.
    CommandEndpoint::Outcome Run(const std::string& command, const std::string& arguments) {
        CommandEndpoint::Context context{m_userId, command, arguments, 1000, m_profile, true};
        return command == "StartLevel" ? m_handlers.StartLevel(context) : m_handlers.AddLoots(context);
    }

    // The result the client would send for the profile's current level.
    std::string Result(bool won, int stars) {
        data::MatchResult result;
        result.WonMatch = won;
        result.StarsWon = stars;
        // The report has to name the level that was started, so it copies whatever the profile
        // holds at this moment. Call this after StartLevel; called earlier, it would describe the
        // previous level or none.
        result.CurrentLevel = m_profile.CurrentLevel;
        return json::Write(result);
    }

    // Returns -1 when the world or the node has no entry, which keeps "not opened" apart from 0,
    // "opened without stars". NodesStatus must be set, since it is dereferenced unchecked.
    int Stars(int world, int node) const {
        const auto worldIt = m_profile.NodesStatus->find(world);
        if (worldIt == m_profile.NodesStatus->end()) return -1;
        const auto nodeIt = worldIt->second.Nodes.find(node);
        return nodeIt == worldIt->second.Nodes.end() ? -1 : nodeIt->second.Stars;
    }

    const std::string m_userId = "user-1";
    FixtureTables m_fixtureTables{std::filesystem::path(KARVO_FIXTURES_DIR) / "tables/props.json"};
    std::shared_ptr<const data::GameTables> m_tables;
    static constexpr std::int64_t k_backendNow = 5000; // the commands' own time is 1000
    // The lambda reads m_tables when a command runs, not when the handlers are built. That is why
    // this member can be initialised while m_tables is still null and SetUp fills it later. The
    // second lambda fixes the backend's clock at a value unlike the command time, so a test can
    // tell which of the two was used.
    LevelHandlers m_handlers{[this] { return m_tables; }, [] { return k_backendNow; }};
    data::ProfileData m_profile;
};

TEST_F(LevelHandlersTest, StartLevelMakesAReachedNodeTheCurrentLevel) {
    m_profile.CurrentLevel.emplace();
    // A leftover non-zero count makes the later check for 0 meaningful: it shows that the start
    // resets the value instead of keeping the old level's.
    m_profile.CurrentLevel->continues = 2;
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "1")).result, data::ProfileResolverResult::OK);
    ASSERT_TRUE(m_profile.CurrentLevel);
    const data::RichLevelData& level = *m_profile.CurrentLevel;
    const data::SimpleLevelData& configured = *m_tables->Levels->FindValue("1");
    EXPECT_EQ(level.number, "1");
    EXPECT_EQ(level.world, "1");
    EXPECT_EQ(level.node, "1");
    EXPECT_EQ(level.lifes, "5");
    EXPECT_EQ(level.chest_tier, configured.chest_tier);
    EXPECT_EQ(level.continues, 0);
    EXPECT_EQ(level.level, configured.level);
    std::vector<std::string> bag;
    // Rebuilds the expected bag by repeating a colour as often as its count says, in table order:
    // counts of 2 for red and 1 for blue would give red, red, blue. The comparison is exact, so a
    // shuffled bag would fail.
    for (const auto& [colour, count] : configured.Colors) bag.insert(bag.end(), static_cast<std::size_t>(count), colour);
    EXPECT_EQ(level.colorBag, bag);
    ASSERT_TRUE(level.loots);
    EXPECT_EQ(level.loots->size(), 3u);
    EXPECT_EQ(m_profile.StartMatch, k_backendNow);

    // Node 2 is not in NodesStatus yet, world 2 neither, world 3 is not in the tables, and
    // a node NodesStatus holds but the tables lack: KO, the profile as it was.
    (*m_profile.NodesStatus)[1].Nodes[99] = data::NodeData(0);
    // Copied after node 99 was added, so that the test's own edit is not mistaken for a change
    // made by a refused start.
    const data::ProfileData before = m_profile;
    for (const auto& [world, node] :
         {std::pair{"1", "2"}, std::pair{"2", "1"}, std::pair{"3", "1"}, std::pair{"1", "99"}}) {
        EXPECT_EQ(Run("StartLevel", StartArguments(world, node)).result, data::ProfileResolverResult::KO)
            << world << "/" << node;
        EXPECT_EQ(m_profile, before);
    }
    // World 1, node 1 was accepted above; without any node status the same request is refused, and
    // the handler must cope with the empty optional.
    m_profile.NodesStatus.reset();
    EXPECT_EQ(Run("StartLevel", StartArguments("1", "1")).result, data::ProfileResolverResult::KO);
}

TEST_F(LevelHandlersTest, AReportNeedsAStartedLevelAndUsesItUp) {
    // A profile that carries a current level, but nothing was started on this backend
    // (it was restarted): KO, nothing granted.
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "1")).result, data::ProfileResolverResult::OK);
    // A second instance shares the tables and the profile but not the memory of started levels,
    // which is how a restart is imitated.
    LevelHandlers restarted{[this] { return m_tables; }};
    data::ProfileData before = m_profile;
    CommandEndpoint::Context context{m_userId, "AddLoots", Result(true, 3), 1000, m_profile, true};
    EXPECT_EQ(restarted.AddLoots(context).result, data::ProfileResolverResult::KO);
    EXPECT_EQ(m_profile, before);

    // The refusal by the other instance left this one's start in place, so the same result can
    // still be reported here.
    ASSERT_TRUE(m_handlers.HasStartedLevel(m_userId));
    EXPECT_EQ(Run("AddLoots", Result(true, 3)).result, data::ProfileResolverResult::OK);
    EXPECT_FALSE(m_handlers.HasStartedLevel(m_userId));
    EXPECT_EQ(Stars(1, 1), 3);
    // The same report again: KO, nothing granted twice.
    before = m_profile;
    EXPECT_EQ(Run("AddLoots", Result(true, 3)).result, data::ProfileResolverResult::KO);
    EXPECT_EQ(m_profile, before);

    // A defeat uses the start up too.
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "2")).result, data::ProfileResolverResult::OK);
    EXPECT_EQ(Run("AddLoots", Result(false, 0)).result, data::ProfileResolverResult::OK);
    EXPECT_EQ(Run("AddLoots", Result(false, 0)).result, data::ProfileResolverResult::KO);
}

// Through the command route: a start counts once its batch is stored, a report uses it up
// only then, and a second report in one batch is refused.
TEST_F(LevelHandlersTest, OnTheCommandRouteOnlyStoredBatchesStartAndUseUpALevel) {
    ProfileStore profiles;
    profiles.Put(m_userId, m_profile);
    // Only the token "t" resolves to the user; another token yields nullopt.
    CommandEndpoint commands(
        profiles, [this](const std::string& token) { return token == "t" ? std::optional(m_userId) : std::nullopt; },
        [this] { return m_tables; });
    m_handlers.Register(commands);
    const auto post = [&](const std::vector<std::string>& entries) {
        std::string queue = "[";
        // The queue starts as "[", so a size above 1 means an entry is already there and a comma
        // is due: entries a and b grow it to "[a", then "[a,b", and the closing bracket is added
        // when the form is built.
        for (const std::string& entry : entries) queue += (queue.size() > 1 ? "," : "") + entry;
        ServerRequest request;
        request.method = "POST";
        request.path = std::string(CommandEndpoint::k_route);
        request.headers = {{"X-Access-Token", "t"}};
        request.form = {{"queue", queue + "]"}};
        return commands.Handle(request);
    };
    const std::string start = Entry("StartLevel", StartArguments("1", "1"), "\"\"");
    const std::string refusing = Entry("MakeMeRich", "1", "\"\"");

    // The start itself is valid, but the unknown command after it fails the batch with 501, so the
    // start must not be remembered.
    EXPECT_EQ(post({start, refusing}).status, 501);
    EXPECT_FALSE(m_handlers.HasStartedLevel(m_userId));
    ASSERT_EQ(post({start}).status, 200);
    // The route works on the stored profile, not on m_profile. Without this reload, Result would
    // copy a level from before the start and the report would not match it.
    m_profile = *profiles.Get(m_userId);
    const std::string report = Entry("AddLoots", Result(true, 2), "\"\"");

    EXPECT_EQ(post({report, refusing}).status, 501);
    EXPECT_TRUE(m_handlers.HasStartedLevel(m_userId)); // the refused batch used nothing up
    const ServerResponse twice = post({report, report});
    // The batch answers 200 with OK although its second report is refused. The refusal shows in
    // the stored XP, which rises by 22 and not by 44.
    ASSERT_EQ(twice.status, 200) << twice.body;
    data::ProfileResolverResponse reply;
    ASSERT_TRUE(json::Read(twice.body, reply));
    EXPECT_EQ(reply.result, data::ProfileResolverResult::OK);
    EXPECT_FALSE(m_handlers.HasStartedLevel(m_userId));
    const data::ProfileData stored = *profiles.Get(m_userId);
    EXPECT_EQ(stored.XP, m_profile.XP + 22); // granted once
    // A used-up report sent in a later batch also gets status 200, so the unchanged XP is what
    // proves that nothing was granted.
    ASSERT_EQ(post({report}).status, 200);
    EXPECT_EQ(profiles.Get(m_userId)->XP, stored.XP);
}

TEST_F(LevelHandlersTest, MalformedArgumentsAreRefused) {
    // In turn: an array instead of an object, a level type other than "worldmap", a node that is
    // not a number, an empty world, and a missing node.
    for (const std::string arguments :
         {std::string("[]"), std::string(R"({"LevelType":"quest","World":"1","Node":"1"})"),
          StartArguments("1", "x"), StartArguments("", "1"), std::string(R"({"LevelType":"worldmap","World":"1"})")}) {
        EXPECT_THROW(Run("StartLevel", arguments), CommandEndpoint::CommandRefused) << arguments;
    }
    // Valid JSON, but a string where a match result object is expected.
    EXPECT_THROW(Run("AddLoots", "\"nope\""), CommandEndpoint::CommandRefused);
}

TEST_F(LevelHandlersTest, AddLootsKeepsTheBestStarsAndOpensTheNextNode) {
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "1")).result, data::ProfileResolverResult::OK);
    const int xpBefore = m_profile.XP;
    const CommandEndpoint::Outcome first = Run("AddLoots", Result(true, 2));
    ASSERT_TRUE(first.meta);
    data::Loot loot;
    ASSERT_TRUE(json::Read(*first.meta, loot));
    // StarsUnlocked is what the node held before this win, and NewStarsUnlocked lists the added
    // stars by zero-based index: going from 0 to 2 stars gives 0 and 1. The replay below starts
    // from 2 and wins 1, so its list is empty.
    EXPECT_EQ(loot.StarsUnlocked, 0);
    EXPECT_EQ(loot.NewStarsUnlocked, (std::vector<int>{0, 1}));
    // The tables' "Xp" arrives as "XP", in the meta and in the profile.
    EXPECT_FALSE(loot.Currencies.contains("Xp"));
    ASSERT_TRUE(loot.Currencies.contains("XP"));
    EXPECT_EQ(loot.Currencies["XP"], 22);
    EXPECT_EQ(m_profile.XP, xpBefore + 22);
    EXPECT_EQ(Stars(1, 1), 2);
    // The win created an entry for node 2 with no stars; had it stayed closed, Stars would return
    // -1.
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
    // The report is read back, altered and written again so that the node is its sole difference
    // from the level that was started.
    result.CurrentLevel->node = "2";
    const data::ProfileData before = m_profile;
    const CommandEndpoint::Outcome outcome = Run("AddLoots", json::Write(result));
    EXPECT_EQ(outcome.result, data::ProfileResolverResult::KO);
    EXPECT_EQ(m_profile, before);
}

// Node 12 is added by hand because a start needs the node in NodesStatus, and playing up to it
// would take eleven wins.
TEST_F(LevelHandlersTest, AWorldsLastNodeOpensTheNextWorldAndARisenLevelAnswersLevelUp) {
    (*m_profile.NodesStatus)[1].Nodes[12] = data::NodeData(0);
    // At 99 a single point is enough to reach the level, so the check does not depend on how much
    // this node grants.
    m_profile.XP = 99; // 100 reaches level 1
    ASSERT_EQ(Run("StartLevel", StartArguments("1", "12")).result, data::ProfileResolverResult::OK);
    EXPECT_EQ(Run("AddLoots", Result(true, 3)).result, data::ProfileResolverResult::LEVELUP);
    EXPECT_EQ(Stars(1, 12), 3);
    // There is no node 13 to open in world 1, so the win opens node 1 of world 2 instead.
    EXPECT_EQ(Stars(1, 13), -1);
    EXPECT_EQ(Stars(2, 1), 0);

    // World 2 was refused while it had no entry; that the start now succeeds shows the opened node
    // is really playable. Its win answers plain OK because no further level is reached.
    ASSERT_EQ(Run("StartLevel", StartArguments("2", "1")).result, data::ProfileResolverResult::OK);
    EXPECT_EQ(Run("AddLoots", Result(true, 1)).result, data::ProfileResolverResult::OK);
}

} // namespace
} // namespace devbackend
