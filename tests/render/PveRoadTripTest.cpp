// The main road of a world-map player, end to end against the development backend
// and drawn on a 540 x 960 screen: world 1's card, node 1, its prefight and Play; a
// battle won by touches on the board; the result screen; Next into node 2's prefight
// inside the battle scene; a battle lost and given up; Retry into the same prefight,
// whose close ends on the world map. Every press goes through the hit test and every
// board move through the touch feed, as a finger makes them; every step is bounded in
// game time and in real time. The frames land under render-frames/.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/rules/Bot.h"
#include "battle/rules/BotConfig.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/view/CombatManager.h"
#include "battle/view/ContinuePopup.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/GameController.h"
#include "board/view/InputManager.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileQueries.h"
#include "devbackend/TestBackend.h"
#include "economy/LootBoxPopupManager.h"
#include "economy/LootItem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "modes/EndLevel.h"
#include "modes/MatchPopupController.h"
#include "modes/NodeController.h"
#include "modes/StagesScreen.h"
#include "platform/ScopedTempFolder.h"
#include "render/DrawnGameRun.h"
#include "shell/ManageScenes.h"
#include "shell/TopBarManager.h"

namespace render {
namespace {

constexpr int k_width = 540;
constexpr int k_height = 960;
// While the result screen, the prefight or the continue popup is open, the battle's
// own bar, creature panel and button row lie under it, out of reach.
const std::vector<std::string> k_battleHud = {"GameRoot/Canvas/TopBar", "GameRoot/Canvas_Aliens",
                                              "GameRoot/Canvas/BTN_Auto"};

// A copy of the fixtures in which node 2's level is one the starting squad cannot
// survive: every enemy there attacks every turn with a hundredfold attack.
std::filesystem::path DeadlyNodeTwoFixtures(const std::filesystem::path& folder) {
    const std::filesystem::path copy = folder / "fixtures";
    std::filesystem::copy(KARVO_FIXTURES_DIR, copy, std::filesystem::copy_options::recursive);
    const std::filesystem::path tables = copy / "tables" / "props.json";
    std::stringstream read;
    read << std::ifstream(tables).rdbuf();
    std::string text = read.str();
    const std::size_t levels = text.find("\"Levels\": {");
    const std::size_t begin = text.find("\n  \"2\": {", levels);
    const std::size_t end = text.find("\n  \"3\": {", begin);
    if (levels == std::string::npos || begin == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "the fixture tables have no level 2 to change";
        return copy;
    }
    std::string level = text.substr(begin, end - begin);
    level = std::regex_replace(level, std::regex(R"("Every": \d+)"), R"("Every": 1)");
    level = std::regex_replace(level, std::regex(R"("Cabronity": [0-9.]+)"), R"("Cabronity": 100.0)");
    text.replace(begin, end - begin, level);
    std::ofstream(tables, std::ios::trunc) << text;
    return copy;
}

class PveRoadTripTest : public testing::Test {
protected:
    PveRoadTripTest() : m_backend(devbackend::DevBackendOptions{DeadlyNodeTwoFixtures(m_fixtures.Path()), 0}) {
        EXPECT_TRUE(support::FinishEveryTutorial(m_backend));
        battle::MatchSetupData::Instance().ResetForTests();
    }

    // Frames until `condition` holds: false once `gameSeconds` of game time or
    // `realSeconds` of wall time have gone by without it. The wall bound only stops a
    // run that hangs, with room for a loaded machine that draws at a third of its speed.
    bool Within(const std::function<bool()>& condition, double gameSeconds, double realSeconds = 180.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        const int frames = static_cast<int>(gameSeconds * 60.0);
        for (int frame = 0; frame < frames; ++frame) {
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            m_run->RunUntil([] { return false; }, 1);
        }
        return condition();
    }
    // How many applied commands have this name.
    int Applied(const std::string& command) {
        int count = 0;
        for (const auto& applied : m_backend.Commands().Applied()) count += applied.command == command ? 1 : 0;
        return count;
    }
    void Frames(int count) { m_run->RunUntil([] { return false; }, count); }

    bool InBattle() {
        return m_run->IsLoaded("Game") && !m_run->IsLoaded(std::string(shell::ManageScenes::k_loadingScene)) &&
               !shell::ManageScenes::IsSwitching();
    }
    battle::GameController* Controller() { return m_run->harness->FindObjectOfType<battle::GameController>(); }
    modes::MatchPopupController* Prefight() {
        return m_run->harness->FindObjectOfType<modes::MatchPopupController>(true);
    }
    modes::EndLevel* ResultScreen() { return m_run->harness->FindObjectOfType<modes::EndLevel>(true); }

    // The centre of a board cell on the screen, where the touch input reads that cell.
    engine::Vector2 ScreenOf(const board::InputManager& input, board::Vector2Integer cell) {
        const std::optional<engine::Vector2> screen = input.ScreenPositionOfSlot(cell);
        EXPECT_TRUE(screen.has_value());
        if (!screen) return {};
        EXPECT_EQ(input.GetSlotInBoardPosition(*screen), cell) << "the touch lands on another cell";
        return *screen;
    }

    // A finger down on `from`, moved onto `to` and lifted, a frame each; `to` equal to
    // `from` is a quick tap.
    void Swipe(const board::InputManager& input, board::Vector2Integer from, board::Vector2Integer to) {
        engine::Input& feed = engine::Input::Of(m_run->harness.GetEngine());
        feed.TouchDown(engine::UiTestDriver::k_fingerId, ScreenOf(input, from));
        Frames(1);
        if (to != from) {
            feed.TouchMove(engine::UiTestDriver::k_fingerId, ScreenOf(input, to));
            Frames(1);
        }
        feed.TouchUp(engine::UiTestDriver::k_fingerId);
        Frames(1);
    }

    // Plays the battle as a player would until the match ends: whenever the board takes
    // input, the action the shared bot picks, swiped, tapped or pressed by touch. After
    // `moves` moves it only waits for the end. False when the end does not come within
    // the bounds or a move is not taken.
    bool PlayByTouch(int moves, double gameSeconds, double realSeconds) {
        battle::GameController* controller = Controller();
        board::InputManager* input = m_run->harness->FindObjectOfType<board::InputManager>();
        if (controller == nullptr || input == nullptr || controller->GetGameResolver() == nullptr) return false;
        const engine::Ref<battle::GameController> held(*controller);
        battle::Bot bot(*controller->GetGameResolver(), battle::BotBehaviour::Behaviour2);
        bot.Reseed(27);
        engine::UiTestDriver ui(m_run->harness);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        const auto left = [&] {
            return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        };
        for (int played = 0; played < moves; ++played) {
            const bool ready = Within(
                [&] { return !held || held->GameEnd() || (input->IsEnabled() && held->Player1CanMove()); }, gameSeconds,
                left());
            if (!ready || !held) return false;
            if (held->GameEnd()) return true;
            const std::optional<battle::Bot::Action> action = bot.getAction();
            if (!action || action->second.empty()) {
                ADD_FAILURE() << "the bot finds no move on the board";
                return false;
            }
            const std::vector<board::Vector2Integer>& cells = action->second;
            switch (action->first) {
            case battle::BotAction::Movement:
                Swipe(*input, cells[0], cells[1]);
                break;
            case battle::BotAction::SpecialBomb:
                Swipe(*input, cells[0], cells[0]);
                break;
            case battle::BotAction::UltimateAttack: {
                const battle::GameAlienGroup* allies = held->ActiveCombatManager()->AllyAliens();
                battle::GameAlienController* ally = allies->AllAliens()[static_cast<std::size_t>(cells[0].x)].Get();
                if (ally == nullptr || !ally->ButtonEvents) return false;
                ui.Press(ally->ButtonEvents->GetGameObject());
                break;
            }
            }
            // A move taken locks the board until the move and the enemies' answer are played.
            if (!Within([&] { return !held || held->GameEnd() || !input->IsEnabled(); }, 2.0, left())) {
                ADD_FAILURE() << "the board did not take the bot's move " << static_cast<int>(action->first);
                return false;
            }
        }
        return Within([&] { return !held || held->GameEnd(); }, gameSeconds, left());
    }

    // The loot entries of the result screen's two rows, as name and amount.
    static std::set<std::pair<std::string, int>> LootEntries(const modes::EndLevel& screen) {
        std::set<std::pair<std::string, int>> entries;
        for (const auto& row : screen.m_lootParents) {
            for (economy::LootItem* item : row->GetComponentsInChildren<economy::LootItem>(false)) {
                entries.emplace(item->GetName(), item->GetAmount());
            }
        }
        return entries;
    }

    // What the reply granted: the rise of food, gems and each essence from `before`.
    static std::set<std::pair<std::string, int>> Gains(const data::ProfileData& before, const data::ProfileData& after) {
        std::set<std::pair<std::string, int>> gains;
        if (after.Food > before.Food) gains.emplace("Food", after.Food - before.Food);
        if (after.Gems > before.Gems) gains.emplace("Gems", after.Gems - before.Gems);
        if (after.EssenceCollected) {
            for (const auto& [element, amount] : *after.EssenceCollected) {
                const int* held = before.EssenceCollected ? before.EssenceCollected->FindValue(element) : nullptr;
                const int gained = amount - (held != nullptr ? *held : 0);
                if (gained > 0) gains.emplace(element + "Essence", gained);
            }
        }
        return gains;
    }

    static std::shared_ptr<data::ProfileData> CurrentProfileCopy() {
        auto copy = std::make_shared<data::ProfileData>(*data::PlayerProgressController::Instance().ProfileData());
        return copy;
    }

    static std::string ExperienceText(int totalExperience) {
        std::int32_t level = 0;
        std::int32_t within = 0;
        std::int32_t needed = -1;
        shell::TopBarManager::CalculateLevelAndExp(totalExperience, level, within, needed);
        return needed == -1 ? std::string("MAX") : std::to_string(within) + "/" + std::to_string(needed);
    }

    platform::ScopedTempFolder m_fixtures;
    devbackend::TestBackend m_backend;
    platform::ScopedTempFolder m_folder;
    std::optional<DrawnGameRun> m_run;
};

TEST_F(PveRoadTripTest, NodeOneWonByTouchesThenNodeTwoLostGivenUpRetriedAndClosedBackToTheMap) {
    m_run.emplace(m_backend, m_folder.Path(), k_width, k_height);
    DrawnGameRun& run = *m_run;
    run.ArriveAtTheLobby();
    engine::UiTestDriver ui(run.harness);

    // World 1's card, node 1 and its prefight.
    ASSERT_TRUE(ui.Press(*run.harness->Find("CNT_WorldItem_1")));
    const auto* stages = run.harness->Find("CNT_NodeMap_World1")->GetComponent<modes::StagesScreen>();
    ASSERT_FALSE(stages->Stages().empty());
    ASSERT_TRUE(ui.Press(stages->Stages().front()->GetGameObject()));
    ASSERT_TRUE(Within([&] { return Prefight() != nullptr && Prefight()->IsOpen(); }, 10.0));
    EXPECT_TRUE(Holds(AppliedCommands(m_backend), R"(StartLevel {"LevelType":"worldmap","World":"1","Node":"1"})"))
        << testing::PrintToString(AppliedCommands(m_backend));

    // Play spends the energy as the backend does, and the battle starts.
    ASSERT_TRUE(ui.Press(Prefight()->m_playButton->GetGameObject()));
    ASSERT_TRUE(Within([&] { return InBattle() && Controller() != nullptr && Controller()->GetGameResolver(); }, 20.0));
    ASSERT_TRUE(Within([&] { return Applied("SubstractCurrentLevelLives") == 1; }, 10.0))
        << testing::PrintToString(AppliedCommands(m_backend));
    EXPECT_TRUE(m_backend.Commands().Mismatches().empty());
    const std::shared_ptr<data::ProfileData> beforeWin = CurrentProfileCopy();
    ASSERT_TRUE(Within([&] { return run.harness->FindObjectOfType<board::InputManager>()->IsEnabled(); }, 20.0));
    EXPECT_FALSE(Controller()->m_auto->ActiveInHierarchy()) << "world 1's first nodes offer no auto-play";
    run.ExpectSeenAndReadable("Road-Battle1");

    // Won by touches: every move the player's own, auto-play never on.
    ASSERT_TRUE(PlayByTouch(200, 120.0, 720.0));
    EXPECT_GT(Controller()->Moves(), 0);
    EXPECT_FALSE(Controller()->AutoPlayDesired());
    modes::EndLevel* screen = ResultScreen();
    ASSERT_NE(screen, nullptr);
    // Shown once the "AddLoots" reply is in: its buttons are laid out, the body waits.
    ASSERT_TRUE(Within([&] { return screen->m_winButtons->ActiveSelf(); }, 20.0));
    EXPECT_EQ(Applied("AddLoots"), 1) << testing::PrintToString(AppliedCommands(m_backend));
    const std::shared_ptr<data::ProfileData> afterWin = CurrentProfileCopy();
    const int stars = data::ProfileQueries::GetNodeStars(*afterWin, 1, 1);
    EXPECT_GE(stars, 1);
    EXPECT_GT(afterWin->XP, beforeWin->XP);

    // A completed node opens the chest first, its bar still showing the profile before
    // the match; the body follows once it is claimed.
    economy::LootBoxPopupManager* chest = screen->ThreeStarsPopUp();
    if (stars == 3 && chest != nullptr) {
        ASSERT_TRUE(Within([&] { return chest->GetGameObject().ActiveInHierarchy(); }, 5.0));
        Frames(90);
        EXPECT_EQ(chest->m_topBar->m_foodText->Text(), std::to_string(beforeWin->Food));
        EXPECT_EQ(chest->m_topBar->m_gemsText->Text(), std::to_string(beforeWin->Gems));
        ASSERT_TRUE(ui.Press(chest->m_box->GetGameObject()));
        ASSERT_TRUE(Within([&] { return chest->m_closeButton->GetGameObject().ActiveSelf(); }, 10.0));
        ASSERT_TRUE(ui.PressButton("BTN_Claim"));
    }
    ASSERT_TRUE(Within([&] { return screen->m_base->ActiveSelf(); }, 10.0));
    // The bar shows the reply's food and gems at once (no gain animation) while the
    // experience climbs from the profile before the match.
    EXPECT_EQ(screen->m_topBar->m_foodText->Text(), std::to_string(afterWin->Food));
    EXPECT_EQ(screen->m_topBar->m_gemsText->Text(), std::to_string(afterWin->Gems));
    std::vector<std::string> climb;
    Within(
        [&] {
            const std::string& now = screen->m_topBar->m_xpText->Text();
            if (climb.empty() || climb.back() != now) climb.push_back(now);
            return now == ExperienceText(afterWin->XP) && screen->m_winButtons->ActiveInHierarchy();
        },
        10.0);
    ASSERT_FALSE(climb.empty());
    // The count-up starts from the profile before the match: its first frame shows at
    // most one step above it.
    const auto within = [](const std::string& progress) { return std::stoi(progress.substr(0, progress.find('/'))); };
    EXPECT_LE(within(climb.front()), within(ExperienceText(beforeWin->XP)) + 1) << testing::PrintToString(climb);
    EXPECT_EQ(climb.back(), ExperienceText(afterWin->XP)) << testing::PrintToString(climb);
    EXPECT_GT(climb.size(), 2u) << "the experience does not climb: " << testing::PrintToString(climb);
    EXPECT_EQ(screen->m_topBar->m_foodText->Text(), std::to_string(afterWin->Food));
    int shownStars = 0;
    for (const auto& star : screen->m_stars) shownStars += star->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shownStars, stars);
    EXPECT_EQ(LootEntries(*screen), Gains(*beforeWin, *afterWin));
    EXPECT_TRUE(Holds(Texts(screen->GetGameObject()), "Mission 1 completed"))
        << testing::PrintToString(Texts(screen->GetGameObject()));
    Frames(30);
    run.ExpectSeenAndReadable("Road-Won", k_battleHud);

    // Next: node 2's prefight, inside the battle scene.
    const std::size_t beforeNext = m_backend.Commands().Applied().size();
    ASSERT_TRUE(ui.PressButton("BTN_NextLevel"));
    ASSERT_TRUE(Within([&] { return Prefight() != nullptr && Prefight()->IsOpen(); }, 10.0));
    EXPECT_EQ(Prefight()->GetGameObject().GetScene().Name(), "Game");
    EXPECT_NE(Prefight()->GetGameObject().Name().find("Match"), std::string::npos);
    ASSERT_GT(m_backend.Commands().Applied().size(), beforeNext);
    EXPECT_EQ(AppliedCommands(m_backend)[beforeNext], R"(StartLevel {"LevelType":"worldmap","World":"1","Node":"2"})");
    EXPECT_EQ(battle::MatchSetupData::Instance().CurrentMission(), 2);
    EXPECT_TRUE(Holds(Texts(Prefight()->GetGameObject()), "Level 2"))
        << testing::PrintToString(Texts(Prefight()->GetGameObject()));
    Frames(60);
    run.ExpectSeenAndReadable("Road-NextPrefight", k_battleHud);

    // Play: a new battle scene for node 2, which the squad cannot survive.
    ASSERT_TRUE(ui.Press(Prefight()->m_playButton->GetGameObject()));
    ASSERT_TRUE(Within([&] { return shell::ManageScenes::IsSwitching(); }, 5.0));
    ASSERT_TRUE(Within([&] { return InBattle() && Controller() != nullptr && Controller()->GetGameResolver(); }, 20.0));
    EXPECT_EQ(battle::MatchSetupData::Instance().CurrentMission(), 2);
    EXPECT_TRUE(m_backend.Commands().Mismatches().empty());
    ASSERT_TRUE(PlayByTouch(5, 60.0, 360.0));

    // Lost: the continue popup, given up.
    battle::ContinuePopup* offer = run.harness->FindObjectOfType<battle::ContinuePopup>(true);
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(Within([&] { return run.harness->Find("BTN_GiveUp") != nullptr; }, 10.0));
    Frames(30);
    run.ExpectSeenAndReadable("Road-Continue", k_battleHud);
    const std::size_t beforeGiveUp = m_backend.Commands().Applied().size();
    ASSERT_TRUE(ui.PressButton("BTN_GiveUp"));
    screen = ResultScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Within([&] { return screen->m_base.Get() != nullptr && screen->m_base->ActiveSelf(); }, 20.0));
    ASSERT_GT(m_backend.Commands().Applied().size(), beforeGiveUp);
    EXPECT_TRUE(AppliedCommands(m_backend)[beforeGiveUp].starts_with("AddLoots"));
    EXPECT_EQ(screen->m_levelText->Text(), "Level failed");
    ASSERT_TRUE(Within([&] { return screen->m_loseButtons->ActiveInHierarchy(); }, 10.0));
    Frames(60);
    run.ExpectSeenAndReadable("Road-Lost", k_battleHud);

    // Retry: the same match's prefight, without a command; its close leaves for the map.
    const std::size_t beforeRetry = m_backend.Commands().Applied().size();
    ASSERT_TRUE(ui.Press(*screen->m_loseButtons->Child(0)));
    ASSERT_TRUE(Within([&] { return Prefight() != nullptr && Prefight()->IsOpen(); }, 10.0));
    EXPECT_EQ(Prefight()->GetGameObject().GetScene().Name(), "Game");
    EXPECT_EQ(battle::MatchSetupData::Instance().CurrentMission(), 2);
    Frames(60);
    EXPECT_EQ(m_backend.Commands().Applied().size(), beforeRetry);
    run.ExpectSeenAndReadable("Road-RetryPrefight", k_battleHud);
    ASSERT_TRUE(ui.Press(Prefight()->m_closeButton->GetGameObject()));
    ASSERT_TRUE(Within([&] { return run.ReachedWorldMap() && !run.IsLoaded("Game"); }, 20.0));

    // World 1's saga map shows node 2 as current.
    ASSERT_TRUE(Within([&] { return run.harness->Find("CNT_WorldItem_1") != nullptr; }, 10.0));
    ASSERT_TRUE(ui.Press(*run.harness->Find("CNT_WorldItem_1")));
    stages = run.harness->Find("CNT_NodeMap_World1")->GetComponent<modes::StagesScreen>();
    ASSERT_GE(stages->Stages().size(), 2u);
    EXPECT_FALSE(stages->Stages()[0]->IsCurrent());
    EXPECT_TRUE(stages->Stages()[1]->IsCurrent());
    Frames(2);
    run.ExpectSeenAndReadable("Road-SagaMap", "WorldMapRoot");
}

}  // namespace
}  // namespace render
