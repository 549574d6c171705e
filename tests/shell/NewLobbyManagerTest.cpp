/*
 * Checks the lobby panel: which tabs show news, what opening a page sends to the backend, and how
 * replies and failures affect the profile. The fixture builds the panel on a canvas over a command
 * queue rig and steps it until it has started. A click clears a flag in the live profile at once
 * and queues an UpdateNewness command; tests read that queue, then answer it by script. The aspect
 * tests reuse the fixture with other screen sizes, which must be set before the panel is built.
 */
#include "shell/NewLobbyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QueueRig.h"
#include "data/ConsoleLines.h"
#include "economy/LiveOpManager.h"
#include "economy/MissionManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/input/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "logging/Console.h"
#include "logging/Logger.h"
#include "shell/BadgeView.h"
#include "shell/SceneTable.h"

namespace shell {
namespace {

using Reply = platform::ScriptedHttpClient::Reply;

// The panel on a screen-space canvas of the active scene, started, on the fixture
// profile (missions: daily and weekly new; quests: special new; titans and special
// quests: nothing new).
class NewLobbyManagerTest : public ::testing::Test {
protected:
    explicit NewLobbyManagerTest(int width = 1080, int height = 1920) {
        // The resolution comes first because the panel sizes its pages from the screen; set after
        // Build, it would come too late for the aspect tests.
        engine::Screen::Of(rig.Engine()).SetResolution(width, height);
        engine::Scene& scene = *rig.Harness()->Scenes().ActiveScene();
        scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
        engine::GameObject& canvas = scene.CreateObject("Canvas");
        SceneTable::AddCanvas(canvas);
        canvas.AddComponent<engine::GraphicRaycaster>();
        panel = &NewLobbyManager::Build(canvas);
        rig.Step();
        rig.Step();
    }

    // "UpdateNewness <arguments>" of every command waiting or travelling, in order.
    std::vector<std::string> Pending() const {
        std::vector<std::string> pending;
        // Commands in flight were taken from the queue earlier, so they are listed first to keep
        // the order of sending.
        for (const backend::WebRequestInfo& info : rig.commands->GetInFlight()) {
            pending.push_back(info.Command + " " + info.Arguments);
        }
        for (const backend::WebRequestInfo& info : rig.commands->GetQueue()) {
            pending.push_back(info.Command + " " + info.Arguments);
        }
        return pending;
    }
    // Reads the flags through the live profile on each call. A backend reply can replace that
    // profile's contents, so tests ask again instead of keeping the reference.
    static data::NewnessEventStruct& Flags() { return *testing::QueueRig::LiveProfile().NewNewnessEventStruct; }

    testing::QueueRig rig;
    NewLobbyManager* panel = nullptr;
};

// The closed panel reads the profile but posts nothing: news count as seen only once a page is
// opened. Both sub-tab marks are up because daily and weekly missions are new.
TEST_F(NewLobbyManagerTest, StartingClosedSendsNothingAndMarksTheTabsWithNews) {
    EXPECT_TRUE(panel->ready);
    EXPECT_EQ(rig.Posts(), 0u);
    EXPECT_EQ(panel->missionBgnImg->GetSprite(), panel->newnessImage);
    EXPECT_EQ(panel->questBgnImg->GetSprite(), panel->newnessImage);
    EXPECT_EQ(panel->titanBgnImg->GetSprite(), panel->noNewnessImage);
    EXPECT_TRUE(panel->missionBadge->m_badgeCnt->ActiveSelf());
    EXPECT_EQ(panel->missionBadge->m_badgeTxt->Text(), "!");
    EXPECT_FALSE(panel->titanBadge->m_badgeCnt->ActiveSelf());
    EXPECT_TRUE(panel->missionTabBadges->Child(0)->ActiveSelf());
    EXPECT_TRUE(panel->missionTabBadges->Child(1)->ActiveSelf());
}

// One click and the commands it must leave waiting, in order. Tabs 0 to 3 open pages; values
// outside that range close the panel.
struct TabRow {
    const char* name;
    int tab;
    std::vector<std::string> sent;
};

class NewLobbyTabTest : public NewLobbyManagerTest, public ::testing::WithParamInterface<TabRow> {};

// Item1 names the area and Item2 carries the flags still set after the page was seen. For missions
// the daily sub-tab opens first, so its flag is cleared and the weekly one, 2, is sent. An area
// without news is sent as well, with 0, and pages that update twice send two equal commands.
TEST_P(NewLobbyTabTest, SendsOneCommandPerVisiblePageOrMarkOnEveryPass) {
    const TabRow& row = GetParam();
    panel->ClickLeftTab(row.tab);
    EXPECT_EQ(Pending(), row.sent);
    EXPECT_EQ(rig.actions, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NewLobbyTabTest,
    ::testing::Values(TabRow{"MissionsWithTheDailySubTab", 1, {R"(UpdateNewness {"Item1":1,"Item2":2})"}},
                      // Once from SelectQuest, once from the tab itself.
                      TabRow{"QuestsTwice", 0,
                             {R"(UpdateNewness {"Item1":4,"Item2":4})", R"(UpdateNewness {"Item1":4,"Item2":4})"}},
                      TabRow{"TitansEvenWhenClear", 2, {R"(UpdateNewness {"Item1":2,"Item2":0})"}},
                      TabRow{"SpecialQuestsTwice", 3,
                             {R"(UpdateNewness {"Item1":8,"Item2":0})", R"(UpdateNewness {"Item1":8,"Item2":0})"}},
                      TabRow{"CloseWithMinusOne", -1, {}},
                      TabRow{"CloseAboveThree", 4, {}}),
    [](const ::testing::TestParamInfo<TabRow>& info) { return std::string(info.param.name); });

// Follows one visit to the missions page. Opening clears the daily flag, leaving 2 for weekly;
// choosing sub-tab 1 clears that as well, and only then do the marks and the news background go.
// The bubble on the tab button is hidden while the page is open and returns on closing.
TEST_F(NewLobbyManagerTest, TheMissionsTabClearsTheDailyFlagAndKeepsTheWeeklyMark) {
    panel->ClickLeftTab(1);
    EXPECT_EQ(static_cast<int>(Flags().Missions.Event), 2);
    // Marks are only ever shown while news remain: the daily one stays up too.
    EXPECT_TRUE(panel->missionTabBadges->Child(0)->ActiveSelf());
    EXPECT_TRUE(panel->missionTabBadges->Child(1)->ActiveSelf());
    EXPECT_FALSE(panel->missionBadge->GetGameObject().ActiveSelf());
    EXPECT_TRUE(panel->m_misionsPanel->ActiveInHierarchy());
    EXPECT_TRUE(panel->m_blackBG->ActiveInHierarchy());

    // The weekly sub-tab clears the rest; closing from missions tracks the way back.
    panel->SelectMission(1);
    EXPECT_EQ(static_cast<int>(Flags().Missions.Event), 0);
    EXPECT_FALSE(panel->missionTabBadges->Child(1)->ActiveSelf());
    EXPECT_EQ(panel->missionBgnImg->GetSprite(), panel->noNewnessImage);
    // Closing must add no command, so the count is taken just before it.
    const std::size_t sent = Pending().size();
    panel->ClickLeftTab(-1);
    EXPECT_EQ(Pending().size(), sent);
    // The tab test shows that the opening click alone records no action, so both entries come from
    // the steps after it: the sub-tab choice and the close.
    EXPECT_EQ(rig.actions, (std::vector<std::string>{"section.missions.open_daily|button.missions.open|user",
                                                     "section.missions.back|button.missions.back|user"}));
    EXPECT_FALSE(panel->m_misionsPanel->ActiveInHierarchy());
    EXPECT_TRUE(panel->missionBadge->GetGameObject().ActiveSelf());
}

TEST_F(NewLobbyManagerTest, TheQuestTabLeavesTheSpecialQuestBubbleAsItWas) {
    // The bubble starts hidden here, so a quest click that refreshed every bubble would show it
    // again and fail the test. The quest bubble itself is hidden because its page is open.
    panel->specialQuestBadge->GetGameObject().SetActive(false);
    panel->ClickLeftTab(0);
    EXPECT_FALSE(panel->specialQuestBadge->GetGameObject().ActiveSelf());
    EXPECT_FALSE(panel->questBadge->GetGameObject().ActiveSelf());
    EXPECT_TRUE(panel->m_questDailySelected->ActiveInHierarchy());
}

struct ReplyRow {
    const char* name;
    bool feedMeanwhile;
};

class NewnessReplyTest : public NewLobbyManagerTest, public ::testing::WithParamInterface<ReplyRow> {};

// The backend's reply carries its own profile (here with 1 gem); a feeding made while
// the reply was on its way must not vanish from the live profile.
TEST_P(NewnessReplyTest, ReplacesTheProfileOnlyWhenNoMirroredCommandFollows) {
    panel->ClickLeftTab(1);
    // The command must already be posted, so that the feeding below falls between the request and
    // its reply.
    ASSERT_EQ(rig.Posts(), 1u);
    const int food = testing::QueueRig::LiveProfile().Food;
    // FeedAlien is mirrored: it changes the live profile at once, before the backend answers. A
    // reply written before that feeding no longer matches the live state.
    if (GetParam().feedMeanwhile) rig.commands->ProfileCommand("FeedAlien", std::string("Tidepup"));
    const int fed = testing::QueueRig::LiveProfile().Food;
    if (GetParam().feedMeanwhile) {
        // Guards the test itself: if the feeding took no food, keeping it could not be told from
        // losing it.
        ASSERT_LT(fed, food);
    }

    data::ProfileData backend = testing::FixtureProfile();
    // The scripted profile agrees with what the click left, weekly only, so the flag reads 2
    // whether the reply is taken or dropped. Gems and food tell the two cases apart.
    backend.NewNewnessEventStruct->Missions.Event = data::MissionAssigner::EventFrequency::Weekly;
    backend.Gems = 1;
    logging::ScopedLogCapture log;
    rig.Answer(Reply::Ok(testing::ProfileReply(backend)));

    const data::ProfileData& live = testing::QueueRig::LiveProfile();
    EXPECT_EQ(static_cast<int>(live.NewNewnessEventStruct->Missions.Event), 2);
    // With a later mirrored command the whole reply profile is dropped and a line is logged: the
    // food stays as fed and the gems do not become 1. Otherwise the live profile equals the reply
    // in full.
    if (GetParam().feedMeanwhile) {
        EXPECT_EQ(live.Food, fed);
        EXPECT_NE(live.Gems, 1);
        bool logged = false;
        for (const std::string& text : log.Texts()) logged |= text.find("reply's profile is dropped") != std::string::npos;
        EXPECT_TRUE(logged);
    } else {
        EXPECT_EQ(live, backend);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, NewnessReplyTest,
                         ::testing::Values(ReplyRow{"NothingAfter", false}, ReplyRow{"FeedAlienAfter", true}),
                         [](const ::testing::TestParamInfo<ReplyRow>& info) { return std::string(info.param.name); });

// The flag is cleared before the command is sent and is not put back when the backend fails, so it
// still reads 2 after the 503 answers. The console writer is restored before the expectations run.
TEST_F(NewLobbyManagerTest, AFailedUpdateWritesItsConsoleLineAndKeepsTheClearedFlag) {
    auto console = std::make_shared<data::testing::ConsoleLines>();
    const auto previous = logging::Console::SetOut(console);
    panel->ClickLeftTab(1);
    rig.Answer(Reply::Status(503));
    rig.Answer(Reply::Status(503));
    logging::Console::SetOut(previous);
    EXPECT_NE(std::find(console->lines.begin(), console->lines.end(), "ERROR WHILE UPDATING NEWNESS IN BACKEND, 503"),
              console->lines.end());
    EXPECT_EQ(static_cast<int>(Flags().Missions.Event), 2);
}

// Opens the titans page while two other areas are faulty: the quest callback throws and one
// missions mark is gone. Each area has to contain its own fault, or the titans update after them
// would not be sent. The missions callback runs once although another tab was clicked.
TEST_F(NewLobbyManagerTest, CallbacksRunEachPassAndTheirFaultsAreLoggedNotThrown) {
    int missions = 0;
    const engine::EventToken viewed = economy::MissionManager::onViewedNewMission.Add([&missions] { ++missions; });
    const engine::EventToken failing =
        economy::LiveOpManager::onViewedQuest.Add([] { throw std::runtime_error("quest rows are gone"); });
    auto console = std::make_shared<data::testing::ConsoleLines>();
    const auto previous = logging::Console::SetOut(console);
    // Without its weekly mark the missions page cannot show its marks.
    rig.Engine().Destroy(panel->missionTabBadges->Child(1));
    // The step lets the destruction take effect before the click.
    rig.Step();
    EXPECT_NO_THROW(panel->ClickLeftTab(2));
    logging::Console::SetOut(previous);
    // The events are static and the first callback refers to a local variable, so both are removed
    // before the test returns.
    economy::MissionManager::onViewedNewMission.Remove(viewed);
    economy::LiveOpManager::onViewedQuest.Remove(failing);

    EXPECT_EQ(missions, 1);
    EXPECT_EQ(console->lines, (std::vector<std::string>{"There was an error enabling missions tab badges, "
                                                        "the sub-tab mark 1 is missing"}));
    // The titans area still ran after the quests' failing callback.
    EXPECT_EQ(Pending(), (std::vector<std::string>{R"(UpdateNewness {"Item1":2,"Item2":0})"}));
    EXPECT_EQ(panel->titanBgnImg->GetSprite(), panel->noNewnessImage);
}

struct AspectRow {
    const char* name;
    int width;
    int height;
    bool resized;
};

// GetParam can be read in the initializer list because it is static and the parameter is set
// before the fixture is built. That is what lets the size reach the base constructor ahead of
// Build.
class NewLobbyAspectTest : public NewLobbyManagerTest, public ::testing::WithParamInterface<AspectRow> {
protected:
    NewLobbyAspectTest() : NewLobbyManagerTest(GetParam().width, GetParam().height) {}
};

// Width over height decides: 1080 by 1920 is 0.5625 and 570 by 1000 is 0.57, and both keep the
// fixed height of 1300. Only the wide screen, 0.75, makes the pages follow the panel.
TEST_P(NewLobbyAspectTest, PagesFollowThePanelOnlyAboveTheTallAspect) {
    const float area = panel->GetGameObject().Child(0)->UiRectSize().y;
    for (engine::GameObject* page : {panel->m_questPanel.Get(), panel->m_misionsPanel.Get(),
                                     panel->m_titansPanel.Get(), panel->m_specialquestPanel.Get()}) {
        const float height = page->UiRectSize().y;
        const float y = page->UiRect().anchoredPosition.y;
        if (GetParam().resized) {
            EXPECT_FLOAT_EQ(height, area - NewLobbyManager::k_pagesMargin) << page->Name();
            // A resized page is shifted by half its difference from 1300, whichever is larger: a
            // height of 1100 or of 1500 both give 100.
            EXPECT_FLOAT_EQ(y, std::fabs(area - NewLobbyManager::k_pagesMargin - 1300.f) * 0.5f) << page->Name();
        } else {
            EXPECT_FLOAT_EQ(height, 1300.f) << page->Name();
            EXPECT_FLOAT_EQ(y, 0.f) << page->Name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, NewLobbyAspectTest,
                         ::testing::Values(AspectRow{"Phone", 1080, 1920, false}, AspectRow{"AtTheLimit", 570, 1000, false},
                                           AspectRow{"Wide", 1080, 1440, true}),
                         [](const ::testing::TestParamInfo<AspectRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shell
