// Whole world-map battles against the development backend on loopback, on the fake
// clock, every press through the hit test, for a player at node 4 of world 1 with every
// tutorial finished: node 3 replayed on auto-play and won, the backend's view of the
// match (the commands, the result it was sent, the match-ended event) and the live
// profile checked against the fixture level; node 4 lost, continued once for gems and
// lost again, then given up; a start beyond the reached node; a report the backend
// keeps failing.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/schema/KarvofightersEvents.h"
#include "data/ProfileResolver.h"
#include "data/ProfileResolverResponse.h"
#include "devbackend/ServerRequest.h"
#include "devbackend/ServerResponse.h"
#include "engine/ResourceRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "modes/LevelStartReply.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"
#include "battle/rules/GameResolver.h"
#include "battle/rules/MatchSetupData.h"
#include "data/LevelRecords.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "devbackend/TestBackend.h"
#include "json/Json.h"
#include "platform/ScopedTempFolder.h"
#include "pveroad/PveRoadRun.h"

namespace pveroad {
namespace {

using analytics::events::karvofighters::LevelResult;
using analytics::events::karvofighters::MatchEndedEvent;

// Given to the accounts of the tests that need a finished replay of node 3; the tests at the
// reached node leave it out and keep the starting squad.
constexpr int k_trainedLevel = 8;

// Every enemy of every round of a fixture level, by name.
std::map<std::string, int> EnemiesOf(const data::GameTables& tables, const std::string& level) {
    // Counts add up across rounds: two of one name in round 1 and one in round 2 give 3. An
    // unknown level gives an empty map, and a creature without a name is counted under the empty
    // key.
    std::map<std::string, int> enemies;
    const data::SimpleLevelData* found = tables.Levels->FindValue(level);
    if (found == nullptr) return enemies;
    for (const auto& [round, creatures] : found->level) {
        for (const auto& [slot, creature] : creatures) ++enemies[creature.Name.value_or("")];
    }
    return enemies;
}

std::map<std::string, int> Sorted(const json::OrderedMap<std::string, int>& counts) {
    // Copying into a std::map orders the entries by name, so the comparison with EnemiesOf does
    // not depend on the order of the kills.
    return {counts.begin(), counts.end()};
}

// The applied commands that matter to a battle, tracking left out.
std::vector<std::string> BattleCommands(devbackend::DevBackend& backend) {
    std::vector<std::string> names;
    for (const std::string& name : AppliedNames(backend)) {
        // The applied order is kept, so the tests can compare the whole sequence and catch a
        // repeated or misplaced command.
        if (name == "StartLevel" || name == "SubstractCurrentLevelLives" || name == "AddLoots" || name == "Continue") {
            names.push_back(name);
        }
    }
    return names;
}

// The sounds a battle's end plays, so a run can tell which jingle it heard: the clip
// table and the jingles' clips, registered before the app starts.
void AddJingles(engine::Engine& engine) {
    engine.Resources().RegisterAsset("audio_references",
                                     std::make_shared<shell::AudioReferences>(std::vector<shell::AudioClipRef>{}));
    for (const shell::SoundKeyList* keys : {&shell::SoundsDictionary::JINGLE_WIN, &shell::SoundsDictionary::JINGLE_LOSE}) {
        // Each clip is named after its own path, which is what Playing compares with the keys.
        for (const std::string& path : *keys) engine.Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, 3.f));
    }
}

// True as soon as one playing source holds a clip named by one of the keys. The clip is tested for
// null before its name is read, since a source may have none.
bool Playing(engine::Engine& engine, const shell::SoundKeyList& keys) {
    for (const engine::AudioSource* source : engine.FindObjectsOfType<engine::AudioSource>(true)) {
        if (!source->IsPlaying() || !source->Clip()) continue;
        for (const std::string& path : keys) {
            if (source->Clip()->Name() == path) return true;
        }
    }
    return false;
}

class PveBattleRoadTest : public testing::Test {
protected:
    // The match setup is a singleton that outlives a test, so it is reset here to keep one
    // battle's setup from reaching the next.
    PveBattleRoadTest() { battle::MatchSetupData::Instance().ResetForTests(); }

    // The backend and the folder belong to the fixture, so they outlive the run that each test
    // body creates on top of them.
    devbackend::TestBackend m_backend;
    platform::ScopedTempFolder m_folder;
};

TEST_F(PveBattleRoadTest, AReplayedNodeWonOnAutoPlayReportsTheFixtureLevelAndReturnsToTheMap) {
    // A squad trained far enough to win the replay.
    ASSERT_TRUE(StartNewAccountsAt(m_backend, 1, 4, k_trainedLevel));
    PveRoadRun run(m_backend, m_folder.Path());
    run.ArriveAtTheLobby();
    modes::MatchPopupController* prefight = run.OpenPrefight(1, 3);
    ASSERT_NE(prefight, nullptr);
    run.PlayIntoBattle(*prefight);
    // What the backend started: the fixture level of world 1's node 3.
    const std::string user = m_backend.Commands().Applied().back().userId;
    // A snapshot from the start of the match; the report is later compared with this level,
    // whatever the result does to the stored profile.
    const std::optional<data::ProfileData> started = m_backend.Profiles().Get(user);
    ASSERT_TRUE(started && started->CurrentLevel);
    EXPECT_EQ(started->CurrentLevel->node, "3");

    run.PressAuto();
    battle::GameController* battle = run.Controller();
    ASSERT_TRUE(run.RunFor([&] { return battle->GameEnd(); }, k_battleGameSeconds)) << "no end within 10 min";
    // The allies lost, read before the scene goes.
    const int alliesDead = run.AlliesDown();
    // A negative count would slip into the one-star branch of the formula below, so it is stopped
    // here.
    ASSERT_GE(alliesDead, 0);
    // Waits for either outcome, so a lost battle fails at once on the next check instead of
    // running out the 30 s.
    ASSERT_TRUE(run.RunFor([&] { return run.ShownResultScreen() != nullptr || run.OpenContinuePopup() != nullptr; },
                           30.0))
        << testing::PrintToString(AppliedNames(m_backend));
    ASSERT_EQ(run.OpenContinuePopup(), nullptr) << "the squad lost";
    modes::EndLevel* screen = run.ShownResultScreen();

    // The exact list also shows that no Continue was applied and that the result was reported
    // once.
    EXPECT_EQ(BattleCommands(m_backend), (std::vector<std::string>{"StartLevel", "SubstractCurrentLevelLives", "AddLoots"}));
    EXPECT_TRUE(m_backend.Commands().Mismatches().empty());
    const std::vector<data::QueuedCommand> reports = SentCommands(m_backend, "AddLoots");
    ASSERT_EQ(reports.size(), 1u);
    data::MatchResult result;
    ASSERT_TRUE(json::Read(reports[0].arguments.value_or(""), result)) << reports[0].arguments.value_or("");
    EXPECT_TRUE(result.WonMatch);
    EXPECT_EQ(result.TypeOfMatch, data::MatchType::PVE);
    // A win has to account for every enemy of every round, with the same count for each name.
    EXPECT_EQ(Sorted(result.KilledAliens), EnemiesOf(*m_backend.RuleTables(), "3"));
    // No ally lost gives 3 stars, one lost gives 2, and two or more give 1.
    EXPECT_EQ(result.StarsWon, alliesDead == 0 ? 3 : alliesDead == 1 ? 2 : 1);
    EXPECT_EQ(result.CurrentLevel, started->CurrentLevel);
    EXPECT_TRUE(result.MatchOrbesDestroyed.has_value());

    MatchEndedEvent event;
    ASSERT_TRUE(json::Read(reports[0].evnt.value_or(""), event)) << reports[0].evnt.value_or("");
    // The enum runs one ahead of the stars: a 2-star win must be the LevelResult whose value is 3.
    EXPECT_EQ(event.LevelResult, static_cast<LevelResult>(result.StarsWon + 1));
    // The level table holds the cost as text, so the spent energy is turned into a string to
    // compare.
    EXPECT_EQ(std::to_string(event.EnergySpent), (*m_backend.RuleTables()->Levels->FindValue("3")).Lifes);
    EXPECT_EQ(event.MatchId, "0");
    // Node 3 lies behind the reached node 4, so this win counts as farming.
    EXPECT_TRUE(event.Farming);

    // The live profile is the backend's, as the reply left it.
    const std::optional<data::ProfileData> stored = m_backend.Profiles().Get(user);
    ASSERT_TRUE(stored.has_value());
    // Checked before the dereference below, which then compares the two profiles as a whole.
    ASSERT_NE(data::PlayerProgressController::Instance().ProfileData(), nullptr);
    EXPECT_EQ(*data::PlayerProgressController::Instance().ProfileData(), *stored);

    EXPECT_TRUE(run.CloseResultScreen(*screen));
}

TEST_F(PveBattleRoadTest, ALostNodeContinuedForGemsThenGivenUpReportsADefeat) {
    ASSERT_TRUE(StartNewAccountsAt(m_backend, 1, 4));
    // The jingles are registered only in this test, which has to hear when the defeat sound
    // starts.
    PveRoadRun run(m_backend, m_folder.Path(), AddJingles);
    run.ArriveAtTheLobby();
    modes::MatchPopupController* prefight = run.OpenPrefight(1, 4);
    ASSERT_NE(prefight, nullptr);
    run.PlayIntoBattle(*prefight);
    run.PressAuto();
    battle::GameController* battle = run.Controller();
    // Fetches the profile again on each call, so gems and price are read as they stand after the
    // continue.
    const auto profile = [] { return data::PlayerProgressController::Instance().ProfileData(); };

    // The starting squad cannot survive node 4.
    ASSERT_TRUE(run.RunFor([&] { return run.OpenContinuePopup() != nullptr; }, k_battleGameSeconds));
    battle::ContinuePopup* popup = run.OpenContinuePopup();
    // Worked out before the press, because the continue itself raises the next price.
    const std::int64_t firstPrice = data::ProfileResolver::Instance().GetGemsToContinue(*profile());
    EXPECT_EQ(popup->Price(), firstPrice);
    const int gemsBefore = profile()->Gems;
    ASSERT_TRUE(run.ui.Press(popup->m_continueButton->GetGameObject()));
    // The popup closing is not enough: the battle must also have left its ended state, or the
    // revived squad would not be fighting.
    ASSERT_TRUE(run.RunFor([&] { return run.OpenContinuePopup() == nullptr && !battle->GameEnd(); }, 30.0));
    EXPECT_EQ(run.AlliesDown(), 0) << "the continue revives the squad";
    EXPECT_EQ(profile()->Gems, gemsBefore - firstPrice);
    // Something has to drive the resumed battle, either auto-play or the player's input; with
    // neither it would stand still.
    EXPECT_TRUE(battle->AutoPlay() || battle->m_inputManager->IsEnabled());

    // Lost again: the price has grown with the continue.
    ASSERT_TRUE(run.RunFor([&] { return run.OpenContinuePopup() != nullptr; }, k_battleGameSeconds));
    popup = run.OpenContinuePopup();
    EXPECT_EQ(popup->Price(), data::ProfileResolver::Instance().GetGemsToContinue(*profile()));
    EXPECT_GT(popup->Price(), firstPrice);
    // The popup alone must stay silent. This also ensures that the wait after the surrender cannot
    // be met by a jingle already playing.
    EXPECT_FALSE(Playing(run.harness.GetEngine(), shell::SoundsDictionary::JINGLE_LOSE));
    ASSERT_TRUE(run.ui.Press(popup->m_surrendButton->GetGameObject()));
    ASSERT_TRUE(run.RunFor([&] { return Playing(run.harness.GetEngine(), shell::SoundsDictionary::JINGLE_LOSE); }, 1.0));
    ASSERT_TRUE(run.RunFor([&] { return run.ShownResultScreen() != nullptr; }, 30.0));

    // The continue adds a single command and takes no second StartLevel or life. The first loss
    // reports nothing; AddLoots comes only after the surrender.
    EXPECT_EQ(BattleCommands(m_backend),
              (std::vector<std::string>{"StartLevel", "SubstractCurrentLevelLives", "Continue", "AddLoots"}));
    EXPECT_TRUE(m_backend.Commands().Mismatches().empty());
    const std::vector<data::QueuedCommand> reports = SentCommands(m_backend, "AddLoots");
    ASSERT_EQ(reports.size(), 1u);
    data::MatchResult result;
    ASSERT_TRUE(json::Read(reports[0].arguments.value_or(""), result));
    EXPECT_FALSE(result.WonMatch);
    EXPECT_EQ(result.StarsWon, 0);
    MatchEndedEvent event;
    ASSERT_TRUE(json::Read(reports[0].evnt.value_or(""), event));
    EXPECT_FALSE(event.Farming) << "node 4 is the node reached";
    EXPECT_EQ(event.LevelResult, LevelResult::ZeroStars);

    EXPECT_TRUE(run.CloseResultScreen(*run.ShownResultScreen()));
}

TEST_F(PveBattleRoadTest, AStartBeyondTheReachedNodeIsRefusedAndChangesNoProfile) {
    ASSERT_TRUE(StartNewAccountsAt(m_backend, 1, 4));
    PveRoadRun run(m_backend, m_folder.Path());
    run.ArriveAtTheLobby();
    const std::string user = m_backend.Commands().Applied().back().userId;
    const std::optional<data::ProfileData> before = m_backend.Profiles().Get(user);
    // A copy by value, so a change to the live profile during the request would show up in the
    // comparison.
    const data::ProfileData liveBefore = *data::PlayerProgressController::Instance().ProfileData();

    // Stays unset until an answer arrives. An error sets it too, so the wait ends either way and
    // the parse below decides.
    std::optional<std::string> reply;
    // Sent directly, without the map's popup: node 5 is one past the reached node 4, and it is the
    // backend's refusal that is under test.
    ASSERT_TRUE(modes::LevelStartReply::Send(
        "worldmap", 1, 5, [&reply](bool error, std::string text, std::int64_t) { reply = error ? "" : text; }, {},
        "test"));
    ASSERT_TRUE(run.RunUntil([&] { return reply.has_value(); }));
    data::ProfileResolverResponse response;
    ASSERT_TRUE(json::Read(*reply, response)) << *reply;
    // The refusal is a readable reply with a KO result, not a failed request.
    EXPECT_EQ(response.result, data::ProfileResolverResult::KO);
    EXPECT_EQ(m_backend.Profiles().Get(user), before);
    EXPECT_EQ(*data::PlayerProgressController::Instance().ProfileData(), liveBefore);
    // Applying the refused reply must yield no value, so no match can be started from it.
    EXPECT_FALSE(modes::LevelStartReply::Apply(*reply, "test").has_value());
}

TEST_F(PveBattleRoadTest, AReportTheBackendFailsTwiceEndsInTheErrorSceneWithNoResultScreen) {
    ASSERT_TRUE(StartNewAccountsAt(m_backend, 1, 4, k_trainedLevel));
    // Every batch carrying the report answers 500; the rest go through.
    m_backend.Routes().Add("POST", std::string(devbackend::CommandEndpoint::k_route),
                           [this](const devbackend::ServerRequest& request) {
                               const std::string* queue = request.Field("queue");
                               // Searches the raw queue text for the quoted name. One report in a
                               // batch refuses the whole batch, including the commands sent along
                               // with it.
                               if (queue != nullptr && queue->find("\"AddLoots\"") != std::string::npos) {
                                   return devbackend::ServerResponse::Error(500, "report refused");
                               }
                               return m_backend.Commands().Handle(request);
                           });
    PveRoadRun run(m_backend, m_folder.Path());
    run.ArriveAtTheLobby();
    modes::MatchPopupController* prefight = run.OpenPrefight(1, 3);
    ASSERT_NE(prefight, nullptr);
    run.PlayIntoBattle(*prefight);
    run.PressAuto();
    battle::GameController* battle = run.Controller();
    ASSERT_TRUE(run.RunFor([&] { return battle->GameEnd(); }, k_battleGameSeconds));

    bool resultShown = false;
    ASSERT_TRUE(run.RunFor(
        [&] {
            // Latched on every poll: a result screen that opened and closed before the error scene
            // would be missed by a single look at the end.
            resultShown = resultShown || run.ShownResultScreen() != nullptr;
            return run.IsLoaded("Error");
        },
        60.0));
    EXPECT_FALSE(resultShown);
    // Two sends, the first attempt and one retry, before the app gives up and loads the error
    // scene.
    EXPECT_EQ(SentCommands(m_backend, "AddLoots").size(), 2u);
    const std::vector<std::string> applied = AppliedNames(m_backend);
    // The route answers 500 before the command handler sees the batch, so neither attempt may
    // leave a report among the applied commands.
    EXPECT_EQ(std::count(applied.begin(), applied.end(), "AddLoots"), 0);
}

}  // namespace
}  // namespace pveroad
