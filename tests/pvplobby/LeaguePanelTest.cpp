// The lobby's league panel: what it shows for a profile's trophies on the fixture
// leagues (Bronze 1000, Silver 1200, Gold 1500; no league 2000 above another), its
// milestone markers, and the claiming of reached chests against the development
// backend, whose "OpenPvpChest" grants each milestone once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "devbackend/PvpLobbyHandlers.h"
#include "economy/LootBoxPopupManager.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "json/Json.h"
#include "modes/LeagueController.h"
#include "modes/PvpLobbyBuilder.h"
#include "pvplobby/LobbyRun.h"
#include "shell/LocKit.h"
#include "shell/SceneTable.h"
#include "shell/TopBarManager.h"

namespace pvplobby {
namespace {

using modes::LeagueController;

using Milestones = json::OrderedMap<int, bool>;

// Reads the label of the holder's first child, so the holder must have a child and that child must
// carry a Label; neither is checked here.
std::string FirstLabel(const engine::GameObject& holder) {
    return holder.Children().front()->GetComponent<engine::Label>()->Text();
}

// The markers as (x, claimed) in order.
std::vector<std::pair<float, bool>> Markers(const LeagueController& league) {
    std::vector<std::pair<float, bool>> markers;
    // Empty references in the panel's list are skipped, so the result holds only markers that
    // exist. Whether one is claimed is told by its object's name prefix, not by the profile, so
    // the tests check what was really built.
    for (const engine::Ref<engine::GameObject>& marker : league.Milestones()) {
        if (!marker) continue;
        markers.emplace_back(marker->UiRect().anchoredPosition.x, marker->Name().starts_with("MilestoneClaimed"));
    }
    return markers;
}

// The panel on its own, for a profile the client holds; no backend.
class LeaguePanelTest : public testing::Test {
protected:
    LeaguePanelTest() {
        // The tables are process-wide singletons, so what an earlier test loaded is dropped before
        // the fixture tables are read.
        data::PropsData::Instance().Reset();
        const json::Result loaded = data::PropsData::Instance().LoadProps(data::testing::ReadFixture("tables/props.json"));
        EXPECT_TRUE(loaded) << loaded.Message();
        EXPECT_TRUE(shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json")));
    }
    ~LeaguePanelTest() override {
        // The panel's objects go first, with a frame run after, so that they are gone before the
        // profile and the tables they show are reset.
        m_harness->DestroyAllObjects();
        m_harness.RunFrames(1);
        data::PlayerProgressController::Instance().Reset();
        data::PropsData::Instance().Reset();
    }

    // Puts a profile into the client's singleton before building the lobby on a new canvas, then
    // runs two frames so the panel can fill itself. It returns the first LeagueController found,
    // so a panel from an earlier call must be destroyed before the next one.
    LeagueController& Show(int trophies, std::optional<json::OrderedMap<std::string, Milestones>> claimed) {
        auto profile = std::make_shared<data::ProfileData>();
        profile->Trophies = trophies;
        profile->WinStreak = 2;
        profile->TrophiesMultiplier = 3;
        profile->ClaimedRewards = std::move(claimed);
        data::PlayerProgressController::Instance().SetProfileData(profile);
        engine::GameObject& canvas = m_harness->CreateObject("Canvas");
        shell::SceneTable::AddCanvas(canvas);
        modes::PvpLobbyBuilder::Build(canvas);
        m_harness.RunFrames(2);
        return *m_harness->FindObjectsOfType<LeagueController>(true).front();
    }

    // Destroyed only after the destructor's body has run, which still needs it to clear the
    // objects.
    engine::TestHarness m_harness;
};

// Each row gets a panel of its own, built from its trophies and claimed entries, and is compared
// with the texts, bar, medals and markers that panel ends up with.
TEST_F(LeaguePanelTest, ShowsTheLeagueTheNextGoalAndTheMarkersAlongTheBar) {
    struct Row {
        const char* name;
        int trophies;
        // Milestones by league name, each with its claimed flag. Only the entry of the league the
        // profile stands in gives markers: at 1300 trophies a Bronze entry alone leaves the Silver
        // panel without one.
        std::optional<json::OrderedMap<std::string, Milestones>> claimed;
        const char* league;
        const char* trophiesText;
        // The next league's name with the current league's own threshold: Bronze shows Silver/1000
        // and Silver shows Gold/1200. Gold, the last one, names itself.
        const char* nextText;
        // The share of the way from this league's threshold to the next: 1100 gives (1100 - 1000)
        // / (1200 - 1000) = 0.5, and 1300 gives 100 / 300. It stays at 0 below Bronze and is full
        // in Gold.
        float bar;
        const char* medal;
        // Only whether this holds a value is tested, against the medal object's active state; the
        // text itself is not compared.
        std::optional<std::string> nextMedal;  // none: hidden
        // A marker's x follows the same share as the bar: 1050 lies a quarter of the way from 1000
        // to 1200, so -380 + 0.25 * 760 = -190, and 1100 lands on 0. In Gold both markers sit at
        // the right end, 380.
        std::vector<std::pair<float, bool>> markers;
    };
    // The bar runs from x -380 to 380.
    const Row rows[] = {
        {"InBronze", 1100, json::OrderedMap<std::string, Milestones>{{"Bronze", Milestones{{1050, true}, {1100, false}}}},
         "Bronze League", "1100 / 1200", "Silver/1000", 0.5f, "ICON_Medal_Bronze", "", {{-190.f, true}, {0.f, false}}},
        {"BelowEveryGoal", 400, std::nullopt, "Bronze League", "400 / 1200", "Silver/1000", 0.f, "ICON_Medal_Bronze",
         "", {}},
        {"NoEntryForTheLeague", 1300, json::OrderedMap<std::string, Milestones>{{"Bronze", Milestones{{1050, false}}}},
         "Silver League", "1300 / 1500", "Gold/1200", 1.f / 3.f, "ICON_Medal_Silver", "", {}},
        {"TopLeague", 1600, json::OrderedMap<std::string, Milestones>{{"Gold", Milestones{{1600, true}, {1750, false}}}},
         "Gold League", "1600 / 1500", "Gold/1500", 1.f, "ICON_Medal_Gold", "", {{380.f, true}, {380.f, false}}},
        {"FromEightThousand", 8000, std::nullopt, "Gold League", "8000 / 1500", "Gold/1500", 1.f, "ICON_Medal_Gold",
         std::nullopt, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LeagueController& league = Show(row.trophies, row.claimed);
        EXPECT_EQ(FirstLabel(*league.leagueText), row.league);
        EXPECT_EQ(FirstLabel(*league.trophiesText), row.trophiesText);
        EXPECT_EQ(league.nextLeagueText->Text(), row.nextText);
        // Show gives every profile the same streak and multiplier, so these expectations do not
        // vary by row.
        EXPECT_EQ(FirstLabel(*league.winStreakText), "Win streak 2 / 3");
        EXPECT_EQ(FirstLabel(*league.multiplierText), "3");
        EXPECT_FLOAT_EQ(league.progressSlider->Value(), row.bar);
        EXPECT_FLOAT_EQ(league.streakSlider->Value(), 2.f / 3.f);
        ASSERT_NE(league.medal->GetSprite(), nullptr);
        EXPECT_EQ(league.medal->GetSprite()->Name(), row.medal);
        EXPECT_EQ(league.nextLeagueMedal->GetGameObject().ActiveSelf(), row.nextMedal.has_value());
        // No league stands 2000 above any of these, so the next medal has no sprite.
        if (row.nextMedal) {
            EXPECT_EQ(league.nextLeagueMedal->GetSprite(), nullptr);
        }
        EXPECT_EQ(Markers(league), row.markers);
        // Clears this row's panel so that the next Show finds its own controller first; `league`
        // must not be used after this.
        m_harness->DestroyAllObjects();
        m_harness.RunFrames(1);
    }
}

TEST_F(LeaguePanelTest, MedalsByLeagueName) {
    LeagueController& league = Show(1000, std::nullopt);
    for (const auto& [name, sprite] : std::vector<std::pair<std::string, std::string>>{
             {"Wood", "ICON_Medal_Wood"}, {"Bronze", "ICON_Medal_Bronze"}, {"Silver", "ICON_Medal_Silver"},
             {"Gold", "ICON_Medal_Gold"}, {"Platinum", "ICON_Medal_Diamond"}}) {
        // Stops here on a missing sprite, since the next line dereferences it.
        ASSERT_NE(league.getLeagueColor(name), nullptr) << name;
        EXPECT_EQ(league.getLeagueColor(name)->Name(), sprite);
    }
    // The lookup goes by league name, not by sprite name: Platinum is the league that gets the
    // Diamond medal, while Diamond as a league name finds nothing.
    EXPECT_EQ(league.getLeagueColor("Diamond"), nullptr);
    EXPECT_EQ(league.getLeagueColor("Unknown"), nullptr);
}

// Two reached chests open one after the other: the second only once the first's claim
// popup has closed; then both markers show claimed.
TEST(LeagueChests, ReachedUnclaimedChestsAreClaimedOneAfterAnother) {
    LobbyRun lobby([](data::ProfileData& profile) {
        ReadyForPvp(profile);
        // Set after ReadyForPvp, so these values stand whatever it writes. 1100 trophies reach
        // 1050 and, exactly, 1100, but not Silver's 1250.
        profile.Trophies = 1100;
        profile.ClaimedRewards.emplace();
        (*profile.ClaimedRewards)["Bronze"] = Milestones{{1050, false}, {1100, false}};
        (*profile.ClaimedRewards)["Silver"] = Milestones{{1250, false}};
    });
    ASSERT_TRUE(lobby.OpenTheLobby());
    LeagueController& league = *lobby.League();
    EXPECT_EQ(Markers(league), (std::vector<std::pair<float, bool>>{{-190.f, false}, {0.f, false}}));

    // Searches afresh on each call, because popups come and go while the frames run.
    const auto popups = [&] { return lobby.Harness()->FindObjectsOfType<economy::LootBoxPopupManager>(false); };
    for (int chest = 1; chest <= 2; ++chest) {
        SCOPED_TRACE(chest);
        ASSERT_TRUE(lobby.RunUntil([&] { return popups().size() == 1; }));
        // One command per popup so far: when the first popup is up, the second chest has not been
        // asked for yet.
        EXPECT_EQ(lobby.Applied("OpenPvpChest").size(), static_cast<std::size_t>(chest));
        ASSERT_TRUE(lobby.RunUntil([&] { return lobby.Active("BTN_Claim"); }, 8 * 60));
        // The next chest waits for this one's claim.
        lobby.RunFor(1.0);
        EXPECT_EQ(lobby.Applied("OpenPvpChest").size(), static_cast<std::size_t>(chest));
        ASSERT_TRUE(lobby.Press("BTN_Claim"));
        // Waits for the old popup to go, or the next round's wait for one popup could be met by
        // it.
        ASSERT_TRUE(lobby.RunUntil([&] { return popups().empty(); }));
    }
    ASSERT_TRUE(lobby.RunUntil([&] { return !league.Claiming(); }));
    lobby.RunFor(0.5);
    // The exact list shows the order, lower milestone first, and that nothing was sent for
    // Silver's 1250.
    EXPECT_EQ(lobby.Applied("OpenPvpChest"), (std::vector<std::string>{R"({"Key":"Bronze","Value":1050})",
                                                                        R"({"Key":"Bronze","Value":1100})"}));
    EXPECT_EQ(Markers(league), (std::vector<std::pair<float, bool>>{{-190.f, true}, {0.f, true}}));
    // This is the client's own copy of the profile, so the claims must have reached it as well as
    // the markers.
    const data::ProfileData& profile = *data::PlayerProgressController::Instance().ProfileData();
    EXPECT_EQ(*profile.ClaimedRewards->FindValue("Bronze")->FindValue(1050), true);
    EXPECT_EQ(*profile.ClaimedRewards->FindValue("Bronze")->FindValue(1100), true);
    EXPECT_EQ(*profile.ClaimedRewards->FindValue("Silver")->FindValue(1250), false) << "not reached";
    EXPECT_NE(lobby.ActiveScene(), "Error");
}

// The backend opens only a reached, unclaimed milestone of the profile, once.
TEST(OpenPvpChest, RefusesAnythingButAReachedUnclaimedMilestone) {
    // The handler is called directly, with no client or lobby between, so each row tests the
    // backend's rule alone.
    devbackend::TestBackend backend;
    devbackend::PvpLobbyHandlers& handlers = backend.PvpLobby();
    struct Row {
        const char* name;
        const char* arguments;
        bool granted;
    };
    const Row rows[] = {
        {"Reached", R"({"Key":"Bronze","Value":1050})", true},
        {"ReachedExactly", R"({"Key":"Bronze","Value":1100})", true},
        {"Claimed", R"({"Key":"Bronze","Value":1000})", false},
        {"NotReached", R"({"Key":"Silver","Value":1250})", false},
        {"NotAMilestoneOfTheProfile", R"({"Key":"Gold","Value":1600})", false},
        {"NoMilestone", R"({"Key":"Bronze"})", false},
        {"Unreadable", R"("Bronze")", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh profile for each row, so one row's grant cannot make a later row's milestone
        // read as claimed.
        data::ProfileData profile;
        profile.Trophies = 1100;
        profile.Food = 10;
        profile.ClaimedRewards.emplace();
        (*profile.ClaimedRewards)["Bronze"] = Milestones{{1000, true}, {1050, false}, {1100, false}};
        (*profile.ClaimedRewards)["Silver"] = Milestones{{1250, false}};
        const data::ProfileData before = profile;
        const std::string user = "u", command = "OpenPvpChest", arguments = row.arguments;
        devbackend::CommandEndpoint::Context context{user, command, arguments, 0, profile, true};
        const devbackend::CommandEndpoint::Outcome outcome = handlers.OpenPvpChest(context);
        if (!row.granted) {
            EXPECT_EQ(outcome.result, data::ProfileResolverResult::KO);
            // Comparing the whole written profile shows that a refusal leaves no trace in it,
            // neither loot nor a changed claimed flag.
            EXPECT_EQ(json::Write(profile), json::Write(before));
            continue;
        }
        EXPECT_EQ(outcome.result, data::ProfileResolverResult::OK);
        data::Loot loot;
        // The reply's meta carries the loot as JSON; its presence is tested first, so an empty one
        // fails the test and is not dereferenced.
        ASSERT_TRUE(outcome.meta && json::Read(*outcome.meta, loot));
        // The fixture's metal chests hold 300+ food and some essences.
        EXPECT_GE(loot.Currencies["Food"], 300);
        // The loot reported must be what was credited: starting from 10, a chest with 300 food
        // leaves 310.
        EXPECT_EQ(profile.Food, 10 + loot.Currencies["Food"]);
        EXPECT_FALSE(loot.Essences.empty());
        // Once: the milestone now reads claimed and a second opening is refused.
        devbackend::CommandEndpoint::Context again{user, command, arguments, 0, profile, true};
        EXPECT_EQ(handlers.OpenPvpChest(again).result, data::ProfileResolverResult::KO);
    }
}

}  // namespace
}  // namespace pvplobby
