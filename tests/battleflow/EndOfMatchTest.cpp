// The end of a PvE match: the fanfare, the continue offer after a defeat and
// the one report of the result.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analytics/schema/KarvofightersEvents.h"
#include "battle/view/ContinuePopup.h"
#include "battleflow/BattleFlowRig.h"
#include "data/QueuedCommand.h"
#include "devbackend/UrlForm.h"
#include "modes/EndLevel.h"
#include "modes/Helper.h"

namespace battleflow_test {
namespace {

// The tests stop a few tenths of a second before and after this moment, so it must stay equal to
// the table's value; otherwise they would look at the banner or the popup on the wrong side of it.
constexpr double k_fanfare = 2.5;  // k_fanfareAnimationDuration of the fixture tables

// Counts the texts that contain the part, not its occurrences: a text holding it twice counts
// once, and an empty list gives 0.
std::size_t CountWith(const std::vector<std::string>& texts, const std::string& part) {
    return static_cast<std::size_t>(
        std::count_if(texts.begin(), texts.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; }));
}

// The win is followed along one time line: banner on at 0.1 seconds, still on at 2.3, gone and
// reported at 2.7, then a long wait for a report that must not come twice.
TEST(EndOfMatch, AWinShowsTheBannerThenReportsOnceAndOpensTheEndScreenWithTheReplysLoot) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    rig.controller->OnCheat();
    rig.RunFor(0.1);
    EXPECT_TRUE(rig.controller->GameEnd());
    EXPECT_TRUE(rig.Object("Canvas/IMG_WellDone")->ActiveSelf());
    EXPECT_FALSE(rig.input->IsEnabled());
    // A second end during the fanfare (a cheat) starts nothing more.
    rig.controller->OnCheat();
    // 0.1 + 2.2 = 2.3 seconds after the win, just inside the fanfare; the 0.4 seconds run below
    // lead to 2.7, just past it.
    rig.RunFor(k_fanfare - 0.3);
    EXPECT_TRUE(rig.Object("Canvas/IMG_WellDone")->ActiveSelf());
    EXPECT_EQ(CountWith(rig.actions, "section.match.ends"), 0u);
    rig.RunFor(0.4);
    EXPECT_FALSE(rig.Object("Canvas/IMG_WellDone")->ActiveSelf());
    EXPECT_EQ(rig.actions.back(), "section.match.ends|player.win|auto");
    // Two more fanfares, 5 seconds, give the second cheat's end time to report as well, if it had
    // started one; the counts below must still be 1.
    rig.RunFor(k_fanfare * 2);
    const std::vector<std::string> bodies = rig.Bodies();
    EXPECT_EQ(CountWith(bodies, "AddLoots"), 1u);
    EXPECT_EQ(CountWith(rig.actions, "section.match.ends"), 1u);

    // This is a copy, so the live profile keeps its own gems until the reply arrives. The reply
    // also names a loot of 5 gems, and the expected 777 shows that the served total is taken as it
    // is, with no loot added on top.
    data::ProfileData served = *data::PlayerProgressController::Instance().ProfileData();
    served.Gems = 777;
    rig.Answer(platform::ScriptedHttpClient::Reply::Ok(BattleFlowRig::ProfileReply(served, R"({"Gems":5})")));
    rig.RunFor(0.5);
    EXPECT_EQ(data::PlayerProgressController::Instance().ProfileData()->Gems, 777);
    modes::EndLevel* endLevel = rig.controller->GetEndLevelPopup();
    ASSERT_NE(endLevel, nullptr);
}

// The offer opens between 2.3 and 2.7 seconds after the defeat, and the win banner stays hidden.
// Nothing is reported while the offer stands, because the player may still go on; only giving up
// sends the result.
TEST(EndOfMatch, ADefeatOffersTheContinueAfterTheFanfareAndBeforeAnyJingle) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    battle::ContinuePopup* popup = rig.Harness()->FindObjectOfType<battle::ContinuePopup>(true);
    ASSERT_NE(popup, nullptr);
    rig.controller->OnCheatLose();
    rig.RunFor(k_fanfare - 0.2);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_FALSE(rig.Object("Canvas/IMG_WellDone")->ActiveSelf());
    rig.RunFor(0.4);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(CountWith(rig.actions, "section.match.ends"), 0u);

    // Giving up reports the defeat.
    popup->Surrend();
    rig.RunFor(0.2);
    EXPECT_EQ(rig.actions.back(), "section.match.ends|player.lose|auto");
    EXPECT_EQ(CountWith(rig.Bodies(), "AddLoots"), 1u);
}

// A continue must undo the end completely: the match counts as running, input is on and no result
// has gone out, so that the next defeat can go through the same steps.
TEST(EndOfMatch, AContinueResumesInputAndASecondDefeatOffersItAgain) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    rig.controller->OnCheatLose();
    rig.RunFor(k_fanfare + 0.2);
    rig.controller->ContinueGame();
    rig.RunFor(0.2);
    EXPECT_FALSE(rig.controller->GameEnd());
    EXPECT_TRUE(rig.input->IsEnabled());
    EXPECT_EQ(CountWith(rig.actions, "section.match.ends"), 0u);

    battle::ContinuePopup* popup = rig.Harness()->FindObjectOfType<battle::ContinuePopup>(true);
    // ContinueGame was called on the controller and not through the popup, so the test closes the
    // popup itself; otherwise the last check could be met by the offer of the first defeat.
    popup->ClosePopup();
    rig.controller->OnCheatLose();
    rig.RunFor(k_fanfare + 0.2);
    EXPECT_TRUE(popup->IsOpen());
}

using analytics::events::karvofighters::LevelResult;
using analytics::events::karvofighters::MatchEndedEvent;

// The rows include the neighbours of the valid range, -1 and 4, which must both give Invalid and
// not the nearest star count.
TEST(EndOfMatch, TheLevelResultCountsStarsFromOneAndAnythingElseIsInvalid) {
    const std::vector<std::pair<int, LevelResult>> rows = {
        {-1, LevelResult::Invalid},  {0, LevelResult::ZeroStars},   {1, LevelResult::OneStar},
        {2, LevelResult::TwoStars}, {3, LevelResult::ThreeStars}, {4, LevelResult::Invalid}};
    for (const auto& [stars, expected] : rows) EXPECT_EQ(modes::Helper::LevelResultOf(stars), expected) << stars;
}

// The match-ended event that travels with "AddLoots", read back from the request body.
std::optional<MatchEndedEvent> SentEvent(const BattleFlowRig& rig) {
    // The event is nested three deep: a form body, its "queue" field holding JSON commands, and
    // the command's evnt holding JSON text of its own. Bodies, fields and commands that do not fit
    // are passed over, the first match wins, and no match gives an empty optional.
    for (const std::string& body : rig.Bodies()) {
        const std::optional<devbackend::Fields> form = devbackend::UrlForm::Decode(body);
        if (!form) continue;
        for (const auto& [name, value] : *form) {
            std::vector<data::QueuedCommand> queue;
            // The name is tested first, so other fields are not parsed as a queue.
            if (name != "queue" || !json::Read(value, queue)) continue;
            for (const data::QueuedCommand& command : queue) {
                MatchEndedEvent event;
                if (command.command == "AddLoots" && json::Read(command.evnt.value_or(""), event)) return event;
            }
        }
    }
    return std::nullopt;
}

// The last three fields are the values expected in the event; the fields between them and the name
// are written into the profile.
struct EventRow {
    const char* name;
    const char* levelNumber;  // the player's current stage is level 4
    const char* lifes;
    std::int64_t startedAgo;  // seconds before now; negative: after now
    bool farming;
    std::uint64_t energySpent;
    std::uint64_t duration;
};

class MatchEndedEventFields : public testing::TestWithParam<EventRow> {};

TEST_P(MatchEndedEventFields, ComeFromTheLiveProfileAndItsLevel) {
    const EventRow& row = GetParam();
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    // The pointer shares the live profile, so the writes below change what the controller reads.
    // They come after Start() and before the win, which shows that the event is filled from the
    // profile as it stands at the end.
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    data::SortedMap<int, data::WorldData> worlds;
    // Nodes 1 to 3 get 1 and node 4 gets 0, which leaves 4 as the current stage: playing level 3
    // then counts as farming, playing level 4 does not.
    for (int node = 1; node <= 4; ++node) worlds[1].Nodes[node] = data::NodeData(node < 4 ? 1 : 0);
    profile->NodesStatus = worlds;
    data::RichLevelData level;
    level.lifes = row.lifes;
    level.number = row.levelNumber;
    level.world = "1";
    level.node = row.levelNumber;
    profile->CurrentLevel = level;
    // With 95 the match began 95 seconds before now and the duration is 95. With -30 it began 30
    // seconds after now, and the unsigned duration must be 0 instead of wrapping to a huge number.
    profile->StartMatch = BattleFlowRig::k_nowSeconds - row.startedAgo;

    rig.controller->OnCheat();
    rig.RunFor(k_fanfare + 0.5);
    const std::optional<MatchEndedEvent> event = SentEvent(rig);
    ASSERT_TRUE(event.has_value()) << testing::PrintToString(rig.Bodies());
    EXPECT_EQ(event->LevelResult, LevelResult::ThreeStars) << "a win with every ally standing";
    EXPECT_EQ(event->MatchId, "0");
    EXPECT_EQ(event->MatchLevelId, row.levelNumber);
    EXPECT_EQ(event->MatchNodeId, row.levelNumber);
    EXPECT_EQ(event->MatchWorldId, "1");
    EXPECT_EQ(event->Farming, row.farming);
    EXPECT_EQ(event->EnergySpent, row.energySpent);
    EXPECT_EQ(event->Duration, row.duration);
}

// Each later row changes one input of the first: level 3 turns farming on, a start after now gives
// duration 0, and lifes of "x" give 0 energy where "5" gives 5.
INSTANTIATE_TEST_SUITE_P(Rows, MatchEndedEventFields,
                         testing::Values(EventRow{"TheCurrentNode", "4", "5", 95, false, 5, 95},
                                         EventRow{"AnEarlierNodeReplayed", "3", "5", 95, true, 5, 95},
                                         EventRow{"AStartAfterNow", "4", "5", -30, false, 5, 0},
                                         EventRow{"LifesThatAreNoNumber", "4", "x", 95, false, 0, 95}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace battleflow_test
