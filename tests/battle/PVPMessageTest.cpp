/*
 * Pins the JSON exchanged in a PvP match and the check applied to a rival's move. Each client
 * message must write one exact string and read back equal to itself, and Check must judge a move
 * by its cells and an ultimate by its squad position. Server messages are read by member name:
 * unknown members are passed over and absent ones keep their defaults. Text of the wrong shape
 * must fail to read.
 */
#include "battle/rules/PVPClientMessage.h"
#include "battle/rules/PVPMessage.h"
#include "json/Json.h"

#include <gtest/gtest.h>

namespace battle {
namespace {

struct GoldenCase {
    const char* name;
    // A double tap has no action of its own: it is a "move" whose two cells are the same. Members
    // that a message does not use are written as null or 0, not left out.
    PVPClientMessage message;
    // Serves both as the expected output and as the input for reading back. "sqrMagnitude" is x*x
    // + y*y, so cell (3,1) gives 9 + 1 = 10 and (6,4) gives 36 + 16 = 52.
    const char* text;
};

// The client's messages as the server reads them: compact, every member in order, a
// missing cell as null, cells with their derived "sqrMagnitude".
const GoldenCase k_golden[] = {
    {"Move", PVPClientMessage::Move({3, 1}, {3, 2}, 1),
     R"({"action":"move","orb1":{"x":3,"y":1,"sqrMagnitude":10},"orb2":{"x":3,"y":2,"sqrMagnitude":13},)"
     R"("alienPosition":0,"focused":1})"},
    {"DoubleTap", PVPClientMessage::DoubleTap({6, 4}, -1),
     R"({"action":"move","orb1":{"x":6,"y":4,"sqrMagnitude":52},"orb2":{"x":6,"y":4,"sqrMagnitude":52},)"
     R"("alienPosition":0,"focused":-1})"},
    {"Ultimate", PVPClientMessage::Ultimate(2, 0),
     R"({"action":"ultimate","orb1":null,"orb2":null,"alienPosition":2,"focused":0})"},
    {"PlayerReady", PVPClientMessage::PlayerReady(),
     R"({"action":"playerready","orb1":null,"orb2":null,"alienPosition":0,"focused":0})"},
    {"TurnFinished", PVPClientMessage::TurnFinished(),
     R"({"action":"turnfinished","orb1":null,"orb2":null,"alienPosition":0,"focused":0})"},
    {"Surrender", PVPClientMessage::Surrender(),
     R"({"action":"surrender","orb1":null,"orb2":null,"alienPosition":0,"focused":0})"},
};

TEST(PVPClientMessage, GoldenForms) {
    for (const GoldenCase& c : k_golden) {
        EXPECT_EQ(json::Write(c.message), c.text) << c.name;
        PVPClientMessage back;
        ASSERT_TRUE(json::Read(c.text, back)) << c.name;
        // Equality with the original shows that the round trip loses nothing, including the
        // missing cells, which come back from null as unset.
        EXPECT_EQ(back, c.message) << c.name;
    }
}

TEST(PVPClientMessage, ARelayedMoveIsChecked) {
    struct CheckCase {
        const char* name;
        PVPClientMessage message;
        bool ok;
    };
    // A move needs two cells on the board that are equal or one step apart along one axis. From
    // (0,0), the cell (1,0) passes, (1,1) is diagonal and (0,2) is too far; (7,4) is off the board
    // because x ends at 6. The rules depend on the action: a "move" without its second cell is
    // refused, while TurnFinished has no cells at all and passes.
    const CheckCase cases[] = {
        {"Adjacent", PVPClientMessage::Move({0, 0}, {1, 0}, -1), true},
        {"DoubleTap", PVPClientMessage::DoubleTap({2, 2}, 0), true},
        {"Diagonal", PVPClientMessage::Move({0, 0}, {1, 1}, -1), false},
        {"TwoApart", PVPClientMessage::Move({0, 0}, {0, 2}, -1), false},
        {"OffTheBoard", PVPClientMessage::Move({6, 4}, {7, 4}, -1), false},
        {"Negative", PVPClientMessage::Move({0, 0}, {0, -1}, -1), false},
        {"NoCell", PVPClientMessage{"move", board::Vector2Integer{1, 1}, std::nullopt, 0, 0}, false},
        {"UltimateInTheSquad", PVPClientMessage::Ultimate(2, 0), true},
        {"UltimatePastTheSquad", PVPClientMessage::Ultimate(3, 0), false},
        {"UltimateNegative", PVPClientMessage::Ultimate(-1, 0), false},
        {"NothingToCheck", PVPClientMessage::TurnFinished(), true},
    };
    // Check returns a value when it refuses a message, hence the negation. The argument 3 is the
    // squad size, so positions 0 to 2 pass while 3 and -1 do not.
    for (const CheckCase& c : cases) EXPECT_EQ(!c.message.Check(3).has_value(), c.ok) << c.name;
}

// A "Game Ready" as the server sends it: extra members at every level, "GroupType"
// missing from one player, no action and no snapshot.
TEST(PVPMessage, AServerGameReadyIsReadByName) {
    const char* text =
        R"({"status":"Game Ready","matchid":"m-17","result":null,"currentPlayer":"ana@example.com","seed":-77,)"
        R"("cologbag":[0,1,2,3,4,4],"extra":{"deep":[1,2]},)"
        R"("Ally":{"ID":"ana@example.com","publicID":"P-1","AI":{"x":1},"isBot":true,"GroupType":0,)"
        R"("AliensData":[{"Name":"Cindrel","Level":4,"DadudErivi":2,"Unknown":true}]},)"
        R"("Enemy":{"ID":"bo@example.com","AliensData":[]}})";
    PVPMessage message;
    const json::Result result = json::Read(text, message);
    // Ends the test on a failed read, before the checks below look into members that were not
    // filled.
    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(message.status, "Game Ready");
    EXPECT_EQ(message.matchid, "m-17");
    EXPECT_EQ(message.seed, -77);
    EXPECT_EQ(message.cologbag.size(), 6u);
    // The bag keeps order and duplicates: six numbers give six entries, and the final 4 reads as
    // Shadow.
    EXPECT_EQ(message.cologbag.back(), board::ElementType::Shadow);
    // Absent optional members stay unset, so a reader of the message has to test them before use.
    EXPECT_FALSE(message.action);
    EXPECT_FALSE(message.gameSnapshot);
    ASSERT_TRUE(message.Ally);
    EXPECT_EQ(message.Ally->publicID, "P-1");
    ASSERT_EQ(message.Ally->AliensData.size(), 1u);
    EXPECT_EQ(message.Ally->AliensData[0].Name, "Cindrel");
    EXPECT_EQ(message.Ally->AliensData[0].Level, 4);
    // The text says true, yet the member stays false: isBot is not taken from the server's
    // message.
    EXPECT_FALSE(message.Ally->isBot);
    ASSERT_TRUE(message.Enemy);
    EXPECT_EQ(message.Enemy->GroupType, GroupType::Ally); // missing reads as Ally
}

// A rival's move with the server's snapshot: a board whose cell-keyed maps hold entries
// (their keys cannot be read back, so they are skipped), members missing from the
// squads and turn, and members the client does not know.
TEST(PVPMessage, ARelayedMoveCarriesTheServersSnapshot) {
    std::string column = "[";
    // ElementType 3 reads as Light. The unknown "X" in each cell shows that extra members are
    // tolerated at the innermost level too.
    for (int y = 0; y < 5; ++y) column += std::string(y > 0 ? "," : "") + R"({"OrbType":0,"ElementType":3,"X":1})";
    column += "]";
    std::string board = "[";
    for (int x = 0; x < 7; ++x) board += (x > 0 ? "," : "") + column;
    board += "]";
    // The action leaves out alienPosition, and orb2 comes without "sqrMagnitude"; neither is
    // required.
    const std::string text =
        R"({"action":{"action":"move","orb1":{"x":2,"y":0,"sqrMagnitude":4},"orb2":{"x":3,"y":0},"focused":1},)"
        R"("status":"move","currentPlayer":"bo@example.com","gameSnapshot":{"boardSnapshots":[{"board":)" + board +
        R"(,"m_orbsBag":[1],"fellOrbsInfo":[{"movements":{"Vector2Integer":{"x":0,"y":0}}}],)"
        R"("specialExplosionInfo":{"Vector2Integer":[]}}],"combatSnapshot":{"player1Aliens":{"gameAliens":[)"
        R"({"squadPosition":0,"alienModel":{"Name":"Cindrel","CurrentEnergy":90,"CurrentMagic":2.5,"Alive":true}}]},)"
        R"("player2Aliens":{"gameAliens":[]},"gameFinished":false,"serverOnly":7},)"
        R"("turnSnapshot":{"currentPlayer":1,"turn":3},"tavinCnt":12}})";
    PVPMessage message;
    const json::Result result = json::Read(text, message);
    ASSERT_TRUE(result) << result.Message();
    ASSERT_TRUE(message.action);
    EXPECT_EQ(message.action->orb2, (board::Vector2Integer{3, 0}));
    EXPECT_EQ(message.action->alienPosition, 0);
    // A false result means the move is accepted: (2,0) and (3,0) are neighbours.
    EXPECT_FALSE(message.action->Check(2));
    ASSERT_TRUE(message.gameSnapshot);
    const GameSnapshot& snapshot = *message.gameSnapshot;
    EXPECT_EQ(snapshot.boardSnapshots.at(0).board[6][4].ElementType, board::ElementType::Light);
    EXPECT_EQ(snapshot.combatSnapshot.player1Aliens->gameAliens.at(0).alienModel.CurrentMagic, 2.5f);
    // Mana is absent from the text and reads as 0.
    EXPECT_EQ(snapshot.combatSnapshot.player1Aliens->gameAliens.at(0).alienModel.Mana, 0.0f);
    // Also absent, but its default is 1, so a missing member does not always mean zero.
    EXPECT_EQ(snapshot.combatSnapshot.currentRound, 1);
    // The text gives only currentPlayer and turn; remainingSwaps and turnChanged fall back to 0
    // and false.
    EXPECT_EQ(snapshot.turnSnapshot, (TurnSnapshot{GroupType::Enemy, 3, 0, false}));
    EXPECT_EQ(snapshot.tavinCnt, 12);
}

TEST(PVPMessage, TextThatIsNotAMessageIsAnError) {
    // Each text fails in its own way: empty input, an array at the top level, an array in place of
    // a string, a string in place of a number, and a fraction for the integer tavinCnt inside the
    // nested snapshot.
    for (const char* text : {"", "[1]", R"({"status":[5]})", R"({"seed":"x"})", R"({"gameSnapshot":{"tavinCnt":1.5}})"}) {
        PVPMessage message;
        EXPECT_FALSE(json::Read(text, message)) << text;
    }
}

} // namespace
} // namespace battle
