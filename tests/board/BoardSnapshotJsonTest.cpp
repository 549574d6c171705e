/*
 * Pins the JSON form of board snapshots and destroyed-orb counts, and what survives reading it
 * back. The write tests compare with literal text, so a renamed or moved member or a renumbered
 * enum value fails them. The round trip plays a swap on the fixture, writes the recorded step,
 * reads it into a fresh snapshot and loads that into the same resolver.
 */
#include "board/BoardTestSupport.h"
#include "board/rules/BoardSnapshot.h"
#include "board/rules/OrbesDestroyed.h"
#include "json/Json.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using namespace board::test;

// Commas go only between items, so the result drops straight into a JSON array; zero times gives
// an empty string.
std::string Repeat(const std::string& item, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += (i > 0 ? "," : "") + item;
    return text;
}

TEST(BoardSnapshotJson, ANewSnapshotWritesItsDefaultForm) {
    // The grid is written column first: seven inner arrays, one per x, each with five cells.
    const std::string column = "[" + Repeat(R"({"OrbType":0,"ElementType":0})", 5) + "]";
    EXPECT_EQ(json::Write(BoardSnapshot{}),
              R"({"validSwap":false,"reshuffleBoard":false,"board":[)" + Repeat(column, 7) +
                  R"(],"m_orbsBag":[],"specials":[],"fellOrbsInfo":[],"disabledOrbsIterations":null,)"
                  R"("specialExplosionInfo":{},"suggestedMatch":null})");
}

TEST(BoardSnapshotJson, FilledRecordsWriteInDeclaredOrder) {
    BoardSnapshot snapshot;
    snapshot.board[0][1] = BoardInfo(OrbType::SpecialCross, ElementType::Water);
    snapshot.m_orbsBag = Elements("FS");
    snapshot.specials.emplace_back(OrbType::SpecialColorBomb, ElementType::Light, Vector2Integer{2, 3});
    // The movement to (4,5) goes in first and must be written first. Both written keys read
    // "Vector2Integer", so only the values tell the two entries apart.
    CellMovements moves;
    moves.insert({4, 4}, {4, 5});
    moves.insert({4, 3}, {4, 4});
    snapshot.fellOrbsInfo.emplace_back(Cells{{4, 3}}, Elements("P"), moves);
    snapshot.disabledOrbsIterations = std::vector<Cells>{{{4, 3}}};
    snapshot.specialExplosionInfo.insert({1, 1}, Cells{{1, 2}});
    snapshot.suggestedMatch = SuggestedMatch{{0, 0}, {1, 0}};
    const std::string text = json::Write(snapshot);
    EXPECT_NE(text.find(R"("board":[[{"OrbType":0,"ElementType":0},{"OrbType":3,"ElementType":1},)"),
              std::string::npos);
    // sqrMagnitude is x * x + y * y: (2,3) gives 4 + 9 = 13 and (4,5) gives 16 + 25 = 41.
    const std::string tail =
        R"("m_orbsBag":[0,4],"specials":[{"type":4,"element":3,"position":{"x":2,"y":3,"sqrMagnitude":13}}],)"
        R"("fellOrbsInfo":[{"disabledOrbs":[{"x":4,"y":3,"sqrMagnitude":25}],"orbsBag":[2],"movements":{)"
        R"("Vector2Integer":{"x":4,"y":5,"sqrMagnitude":41},"Vector2Integer":{"x":4,"y":4,"sqrMagnitude":32}}}],)"
        R"("disabledOrbsIterations":[[{"x":4,"y":3,"sqrMagnitude":25}]],)"
        R"("specialExplosionInfo":{"Vector2Integer":[{"x":1,"y":2,"sqrMagnitude":5}]},)"
        R"("suggestedMatch":{"Item1":{"x":0,"y":0,"sqrMagnitude":0},"Item2":{"x":1,"y":0,"sqrMagnitude":1}}})";
    // On a shorter text the unsigned subtraction below would wrap and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Outside a lenient member a cell-keyed map is refused by name rather than read wrongly.
TEST(BoardSnapshotJson, AMapKeyedByCellsIsRefusedOnRead) {
    json::OrderedMap<Vector2Integer, int> hits;
    // An empty object holds no key to refuse, so it reads.
    EXPECT_TRUE(json::Read("{}", hits));
    const json::Result result = json::Read(R"({"Vector2Integer":1})", hits);
    EXPECT_EQ(result.Message(),
              "Vector2Integer: a map keyed by cells cannot be read (its keys are all \"Vector2Integer\")");
}

// The server writes every key of its cell-keyed maps as "Vector2Integer". Such a snapshot
// must still be read for its board and bag, which resynchronise the match; the two maps
// cannot come back and stay empty.
TEST(BoardSnapshotJson, AServerSnapshotWithFilledCellMapsIsReadWithoutLoss) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(k_crossHitsCross, k_crossHitsCrossBag).Ok());
    ASSERT_TRUE(f.resolver.SwapOrbs({4, 2}, {4, 3}, 0).Ok());
    const BoardSnapshot& sent = f.Steps().front();
    // Both maps must hold something here, or the later checks that they come back empty would
    // prove nothing.
    ASSERT_EQ(sent.specialExplosionInfo.size(), 2u);
    ASSERT_FALSE(sent.fellOrbsInfo.front().movements.empty());

    BoardSnapshot received;
    // The message after << is evaluated only on failure, so a successful read is not repeated.
    ASSERT_TRUE(json::Read(json::Write(sent), received)) << json::Read(json::Write(sent), received).Message();
    EXPECT_EQ(received.board, sent.board);
    EXPECT_EQ(received.m_orbsBag, sent.m_orbsBag);
    EXPECT_EQ(received.disabledOrbsIterations, sent.disabledOrbsIterations);
    ASSERT_EQ(received.fellOrbsInfo.size(), sent.fellOrbsInfo.size());
    for (std::size_t i = 0; i < sent.fellOrbsInfo.size(); ++i) {
        EXPECT_EQ(received.fellOrbsInfo[i].disabledOrbs, sent.fellOrbsInfo[i].disabledOrbs);
        EXPECT_EQ(received.fellOrbsInfo[i].orbsBag, sent.fellOrbsInfo[i].orbsBag);
        EXPECT_TRUE(received.fellOrbsInfo[i].movements.empty());
    }
    EXPECT_TRUE(received.specialExplosionInfo.empty());

    // Picture turns the resolver's cells and the snapshot's cells, which are different types, into
    // comparable text.
    ASSERT_TRUE(f.resolver.LoadSnapshot(received).Ok());
    EXPECT_EQ(Picture(f.resolver.Board()), Picture(sent.board));
}

TEST(BoardSnapshotJson, ABoardOfTheWrongSizeIsAnErrorAndLeavesTheTargetUnchanged) {
    BoardSnapshot snapshot;
    // The target starts with Water while the text offers a well-formed bag of Plant (2), so a read
    // that stored the bag despite the bad board would show.
    snapshot.m_orbsBag = Elements("W");
    const json::Result result = json::Read(R"({"board":[[{"OrbType":1,"ElementType":1}]],"m_orbsBag":[2]})", snapshot);
    EXPECT_FALSE(result);
    EXPECT_EQ(snapshot.m_orbsBag, Elements("W"));
}

TEST(OrbesDestroyedJson, CountsAreKeyedByElementName) {
    OrbesDestroyed counts;
    // Water goes in before Fire although its number is higher (1 against 0), so the expected text
    // shows insertion order.
    counts.totalOrbesDestroyed[ElementType::Water] = 5;
    counts.totalOrbesDestroyed[ElementType::Fire] = 2;
    counts.totalMatchesFive[ElementType::Water] = 1;
    const std::string text = json::Write(counts);
    EXPECT_EQ(text, R"({"totalOrbesDestroyed":{"Water":5,"Fire":2},"totalMatchesFour":{},"totalMatchesFive":{"Water":1}})");
    OrbesDestroyed back;
    ASSERT_TRUE(json::Read(text, back));
    EXPECT_EQ(back, counts);
}

} // namespace
} // namespace board
