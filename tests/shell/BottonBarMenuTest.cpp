/*
 * Checks the bar of tabs at the bottom of the menu scenes: its layout, scene switches, badges,
 * tutorial request, loot text and restart popup. The fixture sets up the services the bar reaches,
 * then loads the menu group the way a start-up does, so each scene has its own bar and one scene
 * is shown at a time. Tests press tabs through the UI driver or call the bar directly, then read
 * the active scene, the tracked actions, the playing sounds, the badge counts and the log. State
 * held in process-wide singletons is reset around each test.
 */
#include "shell/BottonBarMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/KarvoBackend.h"
#include "backend/LoginHandler.h"
#include "backend/PropsChecker.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "logging/Logger.h"
#include "platform/testing/MemoryPreferences.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/BadgeController.h"
#include "shell/BadgeManager.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/SoundService.h"
#include "shell/SystemConsoleRedirector.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialStep.h"

namespace shell {
namespace {

using Names = std::vector<std::string>;

// The sounds' only variants, as the audio assets name them.
const std::string k_barClick = "Audio/Quobblewick_SFX_GENERIC_20_Bottom_Bar_Clicks";
const std::string k_okClick = "Audio/Quobblewick_SFX_GENERIC_18_OK_Common_Click_B";
// The director logs this when asked for a tutorial its list lacks. The fixture's list is empty, so
// the line is the sign that the tab asked.
const std::string k_pvpLine =
    "[Tutorial Manager] Couldn't start Triggered tutorial Tutorial_PVP, it doesn't exist in the TriggeredTutorial List";

// Each menu scene: its root, a canvas and the scene's own bar.
void BuildMenuStandIn(engine::Scene& scene) {
    // The canvas and bar hang below a single root because Bar() looks for the bar under the
    // scene's first root object.
    engine::GameObject& root = scene.CreateObject(scene.Name() + "Root");
    engine::GameObject& canvas = root.CreateChild("Canvas");
    SceneTable::AddCanvas(canvas);
    canvas.AddComponent<engine::GraphicRaycaster>();
    BottonBarMenu::Build(canvas, scene.Name());
}

// Starts the switch routines; kept across loads.
class SwitchCaller final : public engine::Component {};

// The menu group loaded from "Splash" and shown at "WorldMap", with the
// services the bar reaches: badges, sound, tracking, the back stack, the login
// record, tables and profile, the tables-version checker and the tutorial director.
class BottonBarMenuTest : public ::testing::Test {
protected:
    BottonBarMenuTest() {
        // The width is picked to be easy to check: six equal tabs on 1080 are 180 wide each.
        engine::Screen::Of(m_harness.GetEngine()).SetResolution(1080, 1920);
        engine::SceneManager& scenes = m_harness->Scenes();
        scenes.Register("LoadingScreen", &SceneTable::BuildLoadingScreen);
        for (const char* name : {"Splash", "Settings"}) scenes.Register(name, &SceneTable::BuildEmpty);
        for (const char* name : {"WorldMap", "SquadScreen", "Shop", "Battle", "HatchScreen"}) {
            scenes.Register(name, &BuildMenuStandIn);
        }

        m_badges = &BadgeManager::Instance(m_harness.GetEngine(), m_preferences);
        m_harness->Resources().RegisterAsset("audio_references",
                                             std::make_shared<AudioReferences>(std::vector<AudioClipRef>{}));
        for (const std::string& path : {k_barClick, k_okClick}) {
            // The path doubles as the clip's name, which is what PlayingEffects returns. The
            // length of 5 keeps a started clip playing through the few frames before a test looks.
            m_harness->Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, 5.f));
        }
        m_sound = &SoundService::Instance(m_harness.GetEngine(), m_preferences);
        AnalyticsHooks::Of(m_harness.GetEngine()).SendAction =
            [this](const std::string& action, const std::string& trigger, const std::string& type) {
                // Joined into one string so that a test can compare the three parts of a tracked
                // action, and their order, in one go.
                m_actions.push_back(action + " | " + trigger + " | " + type);
            };

        engine::GameObject& kept = m_harness->CreateObject("Kept");
        // SetUp loads Splash as a single scene, which clears out ordinary objects. The event
        // system and the caller whose coroutine switches scenes have to survive that.
        m_harness->DontDestroyOnLoad(kept);
        kept.AddComponent<engine::EventSystem>();
        m_caller = &kept.AddComponent<SwitchCaller>();
        m_backButton = &m_harness->CreateObject("BackButtonManager").AddComponent<BackButtonManager>();

        // The login record, tables and profile belong to the process and not to the harness, so
        // whatever an earlier test left must go first. CheckSaveFile follows the reset so that
        // there is a login record for tests to change.
        backend::LoginHandler::Instance().Reset();
        backend::LoginHandler::Instance().CheckSaveFile();
        EXPECT_TRUE(data::PropsData::Instance().LoadProps(data::testing::FixtureTablesText()));
        SetProfile(0, "", "");

        engine::GameObject& heartbeat = m_harness->CreateObject("KarvoBackend");
        m_checker = &heartbeat.AddComponent<backend::PropsChecker>();
        // Only its checker is wanted: no badge refresh every second.
        heartbeat.AddComponent<backend::KarvoBackend>().SetEnabled(false);

        engine::GameObject& director = m_harness->CreateObject("TutorialManager");
        m_director = &director.AddComponent<tutorial::TutorialManager>();
        m_director->Init(nullptr, m_tables);
        m_harness.RunFrames(2);
    }

    ~BottonBarMenuTest() override {
        backend::LoginHandler::Instance().Reset();
        data::PlayerProgressController::Instance().Reset();
        data::PropsData::Instance().Reset();
        SystemConsoleRedirector::ResetForTests();
    }

    // Loads Splash alone, then switches to the menu group from a coroutine on the kept object. It
    // is a virtual step apart from the constructor so that a derived fixture can change the state
    // before the first bar appears.
    void SetUp() override {
        ManageScenes::LoadSceneSingle("Splash");
        ASSERT_TRUE(m_harness.RunUntil([] { return ManageScenes::GetLoadedScenes() == Names{"Splash"}; }, 1.0));
        m_caller->StartCoroutine(ManageScenes::ChangeScene("WorldMap", LoadingType::Worldmap));
        // A switch can still be waiting in the queue while none is running, so both have to be
        // clear before the menu counts as settled.
        ASSERT_TRUE(m_harness.RunUntil(
            [] { return !ManageScenes::IsSwitching() && ManageScenes::QueuedSwitches() == 0; }, 5.0));
        m_harness.RunFrames(2);
        ASSERT_EQ(ActiveScene(), "WorldMap");
        // Drops anything tracked on the way in, so a test sees just the actions of its own
        // presses.
        m_actions.clear();
    }

    // An absent nickname or avatar and an empty one are different inputs here, hence the
    // optionals. The profile is replaced as a whole, so nothing from the last one remains.
    static void SetProfile(int xp, std::optional<std::string> nickname, std::optional<std::string> avatar) {
        auto profile = std::make_shared<data::ProfileData>();
        profile->XP = xp;
        profile->Nickname = std::move(nickname);
        profile->Avatar = std::move(avatar);
        data::PlayerProgressController::Instance().SetProfileData(profile);
    }

    std::string ActiveScene() { return m_harness->Scenes().ActiveScene()->Name(); }

    BottonBarMenu& Bar(const std::string& scene) {
        engine::Scene* loaded = m_harness->Scenes().GetSceneByName(scene);
        EXPECT_NE(loaded, nullptr) << scene;
        // The search includes inactive objects, because the group's scenes that are not shown are
        // hidden together with their bars.
        return *loaded->RootObjects().front()->GetComponentInChildren<BottonBarMenu>(true);
    }

    // Shows a scene of the group as if it had been reached, and lets its bar start.
    void Show(const std::string& scene) {
        // Changes the scene without touching a tab, so no press is involved. The two frames give a
        // bar shown for the first time the chance to start.
        ASSERT_TRUE(ManageScenes::ChangeActiveMenuScene(scene));
        m_harness.RunFrames(2);
    }

    // A finger on the tab of the bar shown now.
    void Press(const std::string& tab) {
        engine::UiTestDriver driver(m_harness);
        // Goes through the driver and not the handler, so the tab has to be reachable on the
        // screen. Fails the test if the press does not land.
        ASSERT_TRUE(driver.PressButton(tab)) << tab;
        m_harness.RunFrames(1);
    }

    // The background sprite's name.
    static std::string Look(const BottonBarTab& tab) {
        const auto& sprite = tab.Background()->GetSprite();
        return sprite ? sprite->Name() : "";
    }

    // Picks out the lines that contain the given part, so other log output does not disturb a
    // comparison.
    static Names Lines(const logging::ScopedLogCapture& log, std::string_view part) {
        Names lines;
        for (const std::string& text : log.Texts()) {
            if (text.find(part) != std::string::npos) lines.push_back(text);
        }
        return lines;
    }

    Names PlayingEffects() const {
        Names playing;
        for (const auto& source : m_sound->EffectSources()) {
            // A slot may hold no source, so each is tested before it is asked whether it plays.
            if (source && source->IsPlaying()) playing.push_back(source->Clip()->Name());
        }
        return playing;
    }

    engine::TestHarness m_harness;
    platform::MemoryPreferences m_preferences;
    data::GameTables m_tables;
    BadgeManager* m_badges = nullptr;
    SoundService* m_sound = nullptr;
    SwitchCaller* m_caller = nullptr;
    BackButtonManager* m_backButton = nullptr;
    backend::PropsChecker* m_checker = nullptr;
    tutorial::TutorialManager* m_director = nullptr;
    Names m_actions;
};

TEST_F(BottonBarMenuTest, BuildsTheBarAlongTheBottomWithSixTabsInItsFirstRow) {
    BottonBarMenu& bar = Bar("WorldMap");
    engine::GameObject& object = bar.GetGameObject();
    const engine::Rect rect = object.WorldUiRect();
    EXPECT_NEAR(rect.y, 0.f, 0.5f);
    EXPECT_NEAR(rect.height, BottonBarMenu::k_barHeight, 0.5f);
    EXPECT_NEAR(rect.width, 1080.f, 0.5f);
    EXPECT_EQ(m_harness->FindWithTag("BotombarBg")->Parent(), &object);

    engine::HorizontalLayoutGroup* row = object.GetComponentInChildren<engine::HorizontalLayoutGroup>();
    ASSERT_NE(row, nullptr);
    // The first row found must be the very object the bar keeps as its tab parent, or the names
    // and widths below would describe some other row.
    EXPECT_EQ(&row->GetGameObject(), bar.m_parent.Get());
    Names tabs;
    for (engine::GameObject* child : row->GetGameObject().Children()) {
        tabs.push_back(child->Name());
        EXPECT_NEAR(child->UiRectSize().x, 180.f, 0.5f) << child->Name();
    }
    EXPECT_EQ(tabs, (Names{"Settings", "SquadScreen", "WorldMap", "Shop", "Battle", "Hatch"}));
    // A bar starts with the tab of its own scene as the current one, here the map.
    EXPECT_EQ(bar.m_current.Get(), bar.m_sagaMap.Get());
    EXPECT_TRUE(bar.Loaded);
    EXPECT_EQ(bar.GetShopImage(), &bar.m_shop->Icon()->GetGameObject());
    EXPECT_EQ(bar.GetHatchImage(), &bar.m_hatch->Icon()->GetGameObject());

    engine::Canvas* popupCanvas = bar.reloadPropsPopUp->GetComponent<engine::Canvas>();
    ASSERT_NE(popupCanvas, nullptr);
    // The popup has a canvas of its own with a raised order, so it draws above the bar and not at
    // the bar's level.
    EXPECT_TRUE(popupCanvas->OverrideSorting());
    EXPECT_GT(popupCanvas->SortingOrder(), 0);
    EXPECT_FALSE(bar.reloadPropsPopUp->ActiveSelf());
}

// One press on one bar, with everything expected after it. Both badges and one stacked back action
// are set up first, so a row also shows what the press must leave alone.
struct PressRow {
    const char* name;
    const char* barScene;
    const char* tab;
    bool soundFx;
    const char* shownAfter;
    Names actions;
    Names effects;
    // Of the one close action stacked before the press.
    std::size_t backActionsLeft;
    bool settingsLoaded;
    int worldBadge;   // 2 before the press
    int battleBadge;  // 2 before the press
};

class TabPressTest : public BottonBarMenuTest, public ::testing::WithParamInterface<PressRow> {};

TEST_P(TabPressTest, SwitchesReportsAndSounds) {
    const PressRow& row = GetParam();
    backend::LoginHandler::LoginData()->SoundFxEnabled = row.soundFx;
    Show(row.barScene);
    // Set after Show, so that only the press can have changed the counts by the time they are
    // read.
    m_badges->UpdateBadge(BadgeType::World, 2, true);
    m_badges->UpdateBadge(BadgeType::Battle, 2, true);
    m_backButton->StoreBackAction([] {});
    // Show may track something of its own, so the list is emptied once more just before the press.
    m_actions.clear();

    Press(row.tab);
    m_harness.RunFrames(2);

    EXPECT_EQ(ActiveScene(), row.shownAfter);
    EXPECT_EQ(m_actions, row.actions);
    EXPECT_EQ(PlayingEffects(), row.effects);
    EXPECT_EQ(m_backButton->StoredActionCount(), row.backActionsLeft);
    EXPECT_EQ(ManageScenes::IsSceneActived("Settings"), row.settingsLoaded);
    EXPECT_EQ(m_badges->GetCurrentValue(BadgeType::World), row.worldBadge);
    EXPECT_EQ(m_badges->GetCurrentValue(BadgeType::Battle), row.battleBadge);
}

// A scene switch clears the stacked back action and tracks the target scene in lower case, with a
// trigger ending in squad whichever bar was pressed. Opening the map or the battle resets that
// scene's own badge from 2 to 0 and leaves the other at 2. Settings opens on top of the scene, so
// the stacked action stays, nothing is tracked and the click sound is a different one. Pressing
// the current tab does nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Rows, TabPressTest,
    ::testing::Values(
        PressRow{"CurrentTabDoesNothing", "Shop", "Shop", true, "Shop", {}, {}, 1, false, 2, 2},
        PressRow{"ShopFromSquad",
                 "SquadScreen",
                 "Shop",
                 true,
                 "Shop",
                 {"section.shop.open | button.shop.squad | user"},
                 {k_barClick},
                 0,
                 false,
                 2,
                 2},
        PressRow{"SquadFromHatchery",
                 "HatchScreen",
                 "SquadScreen",
                 true,
                 "SquadScreen",
                 {"section.squadscreen.open | button.squadscreen.squad | user"},
                 {k_barClick},
                 0,
                 false,
                 2,
                 2},
        PressRow{"HatcheryFromShop",
                 "Shop",
                 "Hatch",
                 true,
                 "HatchScreen",
                 {"section.hatchscreen.open | button.hatchscreen.squad | user"},
                 {k_barClick},
                 0,
                 false,
                 2,
                 2},
        PressRow{"MapFromBattleResetsTheWorldBadge",
                 "Battle",
                 "WorldMap",
                 true,
                 "WorldMap",
                 {"section.worldmap.open | button.worldmap.squad | user"},
                 {k_barClick},
                 0,
                 false,
                 0,
                 2},
        PressRow{"BattleFromMapResetsTheBattleBadge",
                 "WorldMap",
                 "Battle",
                 true,
                 "Battle",
                 {"section.battle.open | button.battle.squad | user"},
                 {k_barClick},
                 0,
                 false,
                 2,
                 0},
        PressRow{"SettingsOpensOverTheScene", "Shop", "Settings", true, "Shop", {}, {k_okClick}, 1, true, 2, 2},
        PressRow{"EffectsOffSwitchesSilently",
                 "SquadScreen",
                 "Shop",
                 false,
                 "Shop",
                 {"section.shop.open | button.shop.squad | user"},
                 {},
                 0,
                 false,
                 2,
                 2},
        PressRow{"EffectsOffOpensSettingsSilently", "Shop", "Settings", false, "Shop", {}, {}, 1, true, 2, 2}),
    [](const ::testing::TestParamInfo<PressRow>& info) { return std::string(info.param.name); });

TEST_F(BottonBarMenuTest, AnUnloadedTargetIsLoggedAndChangesNothing) {
    // The tab stays on the bar although its scene is gone, which is the case under test.
    m_harness->Scenes().UnloadSceneAsync("Battle");
    ASSERT_TRUE(m_harness.RunUntil([] { return !ManageScenes::IsSceneActived("Battle"); }, 1.0));
    m_badges->UpdateBadge(BadgeType::Battle, 2, true);
    SetProfile(1100, "", "");  // would ask for the PvP tutorial
    m_backButton->StoreBackAction([] {});
    logging::ScopedLogCapture log;

    Press("Battle");
    // An empty scene name must be ignored without a line of its own: the log check below expects
    // just the one about Battle.
    Bar("WorldMap").GoToScene("");

    // The missing scene has to be noticed before any side effect, so the badge keeps its 2, the
    // back action stays stacked and no sound or tracking happens.
    EXPECT_EQ(ActiveScene(), "WorldMap");
    EXPECT_EQ(m_actions, Names{});
    EXPECT_EQ(PlayingEffects(), Names{});
    EXPECT_EQ(m_backButton->StoredActionCount(), 1u);
    EXPECT_EQ(m_badges->GetCurrentValue(BadgeType::Battle), 2);
    EXPECT_EQ(Lines(log, "should be loaded"), Names{"Scene Battle should be loaded :/"});
}

// The manager stores a change only after announcing it: the refresh that
// follows the announcement must take the announced value.
TEST_F(BottonBarMenuTest, ATabFollowsItsBadgeInTheRefreshOfTheChange) {
    BottonBarMenu& bar = Bar("WorldMap");
    BottonBarTab& shop = *bar.m_shop;
    BottonBarTab& map = *bar.m_sagaMap;
    const engine::Vector2 tabSize{180.f, 196.f};

    // At rest: the current tab is taller, named and without its badge.
    EXPECT_EQ(Look(map), bar.m_selected->Name());
    // The current tab is 1.15 times as tall: 196 becomes 225.4.
    EXPECT_EQ(map.Background()->GetGameObject().UiRectSize().y, tabSize.y * 1.15f);
    EXPECT_TRUE(map.TabText()->GetGameObject().ActiveSelf());
    EXPECT_FALSE(map.Badge()->GetGameObject().ActiveSelf());
    EXPECT_EQ(Look(shop), bar.m_notSelected->Name());
    EXPECT_EQ(shop.Background()->GetGameObject().UiRectSize().y, tabSize.y);
    EXPECT_FALSE(shop.TabText()->GetGameObject().ActiveSelf());

    // Each call announces 1 while the stored value is still 0. A tab that read the store during
    // its refresh would see 0 and keep its old look.
    m_badges->UpdateBadge(BadgeType::Shop, 1, false);
    m_badges->UpdateBadge(BadgeType::World, 1, false);
    EXPECT_EQ(Look(shop), bar.m_notSelectedWithBadge->Name());
    EXPECT_TRUE(shop.Badge()->GetGameObject().ActiveInHierarchy());
    // Even the current tab takes the badge background, but its badge object stays hidden, unlike
    // the one on the shop tab.
    EXPECT_EQ(Look(map), bar.m_notSelectedWithBadge->Name());
    EXPECT_FALSE(map.Badge()->GetGameObject().ActiveSelf());

    m_badges->ResetBadge(BadgeType::Shop);
    // Adding -1 to the stored 1 gives 0, which brings back the selected background. The shop gets
    // to the same point through a reset.
    m_badges->UpdateBadge(BadgeType::World, -1, false);
    EXPECT_EQ(Look(shop), bar.m_notSelected->Name());
    EXPECT_EQ(Look(map), bar.m_selected->Name());
}

TEST_F(BottonBarMenuTest, WithAStageMapOpenTheMapTabGoesBackToTheWorldScreen) {
    BottonBarMenu& bar = Bar("WorldMap");
    int firstBacks = 0;
    int secondBacks = 0;
    // Opening a stage map takes the current mark off the map tab. That is what lets the next press
    // on it work, since a press on the current tab does nothing.
    bar.OnOpenSagaMap([&firstBacks] { ++firstBacks; });
    // Nothing is current any more: a second stage screen's action is not kept.
    bar.OnOpenSagaMap([&secondBacks] { ++secondBacks; });
    EXPECT_EQ(bar.m_current.Get(), nullptr);
    EXPECT_EQ(Look(*bar.m_sagaMap), bar.m_notSelected->Name());
    EXPECT_FALSE(bar.m_sagaMap->TabText()->GetGameObject().ActiveSelf());
    m_badges->UpdateBadge(BadgeType::World, 3, true);
    m_backButton->StoreBackAction([] {});

    Press("WorldMap");

    // The press runs the stored action once, marks the map tab as current again and then does what
    // a normal switch does: the badge goes from 3 to 0, the back stack is cleared and the action
    // is tracked, although the scene stays the same.
    EXPECT_EQ(firstBacks, 1);
    EXPECT_EQ(secondBacks, 0);
    EXPECT_EQ(bar.m_current.Get(), bar.m_sagaMap.Get());
    EXPECT_EQ(Look(*bar.m_sagaMap), bar.m_selected->Name());
    EXPECT_EQ(m_badges->GetCurrentValue(BadgeType::World), 0);
    EXPECT_EQ(m_backButton->StoredActionCount(), 0u);
    EXPECT_EQ(m_actions, Names{"section.worldmap.open | button.worldmap.squad | user"});
    EXPECT_EQ(ActiveScene(), "WorldMap");

    // Leaving for another tab from the stage map also closes it first.
    bar.OnOpenSagaMap([&firstBacks] { ++firstBacks; });
    Press("Shop");
    EXPECT_EQ(firstBacks, 2);
    // The hidden world map bar is left with its own tab marked, ready for when the player comes
    // back to it.
    EXPECT_EQ(bar.m_current.Get(), bar.m_sagaMap.Get());
    EXPECT_EQ(ActiveScene(), "Shop");
}

// The profile given to the player before the Battle tab is pressed, and whether the press must ask
// for the PvP tutorial.
struct PvpRow {
    const char* name;
    int xp;  // the fixture's levels: 1100 XP is level 5, which unlocks PvP at 6; 760 is level 4
    std::optional<std::string> nickname;
    std::optional<std::string> avatar;
    bool asks;
};

class PvpTutorialTest : public BottonBarMenuTest, public ::testing::WithParamInterface<PvpRow> {};

TEST_P(PvpTutorialTest, TheBattleTabAsksForThePvpTutorialWithoutANameOrAvatar) {
    const PvpRow& row = GetParam();
    SetProfile(row.xp, row.nickname, row.avatar);
    logging::ScopedLogCapture log;

    Press("Battle");

    // The switch to the battle scene happens in every row, whether or not the tutorial is asked
    // for.
    EXPECT_EQ(ActiveScene(), "Battle");
    EXPECT_EQ(log.Contains(k_pvpLine), row.asks);
}

// Two conditions must hold together: the level is high enough, and the nickname or the avatar is
// missing. An empty nickname and an absent avatar each suffice. At 760 XP both are empty and still
// nothing is asked.
INSTANTIATE_TEST_SUITE_P(Rows, PvpTutorialTest,
                         ::testing::Values(PvpRow{"UnlockLevelEmptyNickname", 1100, "", "avatar_1", true},
                                           PvpRow{"UnlockLevelNoAvatar", 1100, "Kai", std::nullopt, true},
                                           PvpRow{"UnlockLevelBothSet", 1100, "Kai", "avatar_1", false},
                                           PvpRow{"BelowUnlockLevel", 760, "", "", false}),
                         [](const ::testing::TestParamInfo<PvpRow>& info) { return std::string(info.param.name); });

TEST_F(BottonBarMenuTest, AListedPvpTutorialIsArmed) {
    // Counts the calls to its start condition, which shows that the director found the tutorial
    // and armed its step.
    class ArmedStep : public tutorial::TutorialStep {
    public:
        void SetStartCondition() override { ++armed; }
        int armed = 0;
    };
    engine::GameObject& object = m_director->GetGameObject().CreateChild("Tutorial_PVP");
    tutorial::Tutorial& pvp = object.AddComponent<tutorial::Tutorial>();
    pvp.m_name = tutorial::TutorialName::Tutorial_PVP;
    ArmedStep& step = object.CreateChild("Step").AddComponent<ArmedStep>();
    pvp.SetSteps({engine::Ref<tutorial::TutorialStep>(&step)});
    // The director looks in this list, so with the tutorial added the request finds it where the
    // other tests get the log line.
    m_director->m_triggeredTutorials.emplace_back(&pvp);
    SetProfile(1100, "", "");

    Press("Battle");
    EXPECT_EQ(step.armed, 1);
}

TEST_F(BottonBarMenuTest, ShowBotLootShowsTheAmountForItsTimeOnce) {
    BottonBarMenu& bar = Bar("WorldMap");
    engine::Label& loot = *bar.m_shop->LootText();
    // The coroutine runs up to its first wait within this call, so the text can be read below
    // before any frame has passed. The plus sign is added by the bar.
    bar.StartCoroutine(bar.ShowBotLoot(bar.m_shop, "50", 1.f));
    // Already shown, and no tab: both end at once.
    bar.StartCoroutine(bar.ShowBotLoot(bar.m_shop, "70", 0.1f));
    bar.StartCoroutine(bar.ShowBotLoot({}, "70", 0.1f));
    EXPECT_EQ(loot.Text(), "+50");
    EXPECT_TRUE(loot.GetGameObject().ActiveSelf());

    // At 0.5 the second call's time of 0.1 is long over, so a text still at +50 proves that it
    // neither replaced nor ended the first.
    m_harness.RunFor(0.5);
    EXPECT_EQ(loot.Text(), "+50");
    // Brings the total to 1.05, just past the 1 asked for, and by then the text is emptied and
    // hidden.
    m_harness.RunFor(0.55);
    EXPECT_EQ(loot.Text(), "");
    EXPECT_FALSE(loot.GetGameObject().ActiveSelf());

    // A bar hidden while the amount shows leaves no amount behind.
    bar.StartCoroutine(bar.ShowBotLoot(bar.m_shop, "5", 10.f));
    // Leaving hides the bar long before the 10 are up, so the routine cannot be relied on to tidy
    // up. The amount must be gone when the bar shows again.
    Show("Shop");
    Show("WorldMap");
    EXPECT_FALSE(loot.GetGameObject().ActiveSelf());
}

// The tables changed on the server before the menu opened.
class ReloadPopupTest : public BottonBarMenuTest {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, because that is where the first bar comes up and
        // could already react to the flag.
        m_checker->SetNeedRefresh(true);
        BottonBarMenuTest::SetUp();
    }

    bool PopupShown(const std::string& scene) { return Bar(scene).reloadPropsPopUp->ActiveSelf(); }
};

TEST_F(ReloadPopupTest, OnlyTheFirstBarShownAfterTheChangeOffersTheRestart) {
    // The world map's bar came up behind the loading screen.
    EXPECT_FALSE(PopupShown("WorldMap"));
    // The flag is still set, so the bar behind the loading screen did not use up the offer.
    EXPECT_TRUE(m_checker->NeedRefresh());

    // A sequential tutorial still to run keeps it back.
    engine::GameObject& pending = m_director->GetGameObject().CreateChild("Tutorial_StartCombat");
    // One entry in the list is enough to hold the popup back. The shop's bar then comes up without
    // showing it and leaves the flag for a later bar.
    m_director->m_tutorials.emplace_back(&pending.AddComponent<tutorial::Tutorial>());
    Press("Shop");
    EXPECT_FALSE(PopupShown("Shop"));
    EXPECT_TRUE(m_checker->NeedRefresh());

    m_director->m_tutorials.clear();
    logging::ScopedLogCapture log;
    // With the list empty again, the next bar to appear takes the offer and clears the flag. That
    // is why the hatchery's bar, shown after it, has no popup.
    Press("Battle");
    EXPECT_TRUE(PopupShown("Battle"));
    EXPECT_FALSE(m_checker->NeedRefresh());
    // The popup covers the bar; the bar's own handler still switches.
    Bar("Battle").OnHatchClicked();
    m_harness.RunFrames(1);
    EXPECT_EQ(ActiveScene(), "HatchScreen");
    EXPECT_FALSE(PopupShown("HatchScreen"));
    // The line is logged once, by the bar that made the offer, although two bars came up while the
    // log was captured.
    EXPECT_EQ(Lines(log, "Houston"), Names{std::string(BottonBarMenu::k_reloadLine)});

    // The popup was never answered, so it is still open on the battle bar. Its button leads back
    // to Splash as the one loaded scene, with the whole menu group gone.
    Show("Battle");
    engine::UiTestDriver driver(m_harness);
    ASSERT_TRUE(driver.PressButton("ReloadButton"));
    ASSERT_TRUE(m_harness.RunUntil([] { return ManageScenes::GetLoadedScenes() == Names{"Splash"}; }, 1.0));
}

}  // namespace
}  // namespace shell
