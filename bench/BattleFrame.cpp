// The busiest frame of a battle against the computer: the "Game" scene as the app
// builds it, the first round's banner gone, then one seeded swap whose cascade clears
// orbs that fly into the creatures, specials that explode and attacks whose projectiles
// cross the field. The frame timed is the one of that move that took longest in a
// calibration run; every repetition rebuilds the scene from the same seeds, so each
// times the same frame of the same move.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "battle/rules/BattleRandom.h"
#include "battle/rules/Bot.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/view/AlienTemplates.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/CreatureTemplates.h"
#include "battle/view/GameController.h"
#include "battle/view/IngameLoader.h"
#include "board/rules/BoardRandom.h"
#include "board/view/BoardTemplates.h"
#include "board/view/InputManager.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "engine/SceneManager.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"
#include "modes/GameSceneBackgrounds.h"
#include "shell/SceneTable.h"

namespace {

constexpr std::int32_t k_seed = 11;
// Frames a move may take before the scenario counts as broken.
constexpr int k_maxMoveFrames = 60 * 30;

void LoadTables() {
    static const bool loaded = [] {
        std::ifstream in(std::string(KARVO_FIXTURES_DIR) + "/tables/props.json", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!data::PropsData::Instance().LoadProps(text.str())) throw std::runtime_error("fixture tables refused");
        return true;
    }();
    (void)loaded;
}

data::AlienData Enemy(const char* name, int level, int every) {
    data::AlienData entry;
    entry.Name = name;
    entry.Level = level;
    entry.Every = every;
    return entry;
}

// One battle scene, started and at rest on the player's first turn.
class BattleScene {
public:
    BattleScene() {
        LoadTables();
        board::BoardRandom::Reseed(k_seed);
        battle::BattleRandom::ReseedPve(k_seed);
        battle::BattleRandom::ReseedFirstPlayer(k_seed);
        engine::Engine& engine = m_harness.GetEngine();
        engine.MakeCurrent();
        engine::Screen::Of(engine).SetResolution(540, 960);
        board::BoardTemplates::Register(engine.Resources());
        battle::CreatureTemplates::Register(engine.Resources());
        battle::AlienTemplates::Register(engine.Resources());
        battle::BattleTemplates::Register(engine.Resources());
        modes::GameSceneBackgrounds::Register(engine.Resources());

        auto profile = std::make_shared<data::ProfileData>();
        json::OrderedMap<int, std::string> squad;
        profile->SpeciesDeck.emplace();
        profile->SpeciesProgressDeck.emplace();
        const std::vector<std::string> names = {"Cindrel", "Tidepup", "Sproutle"};
        for (std::size_t i = 0; i < names.size(); ++i) {
            squad[static_cast<int>(i)] = names[i];
            (*profile->SpeciesDeck)[names[i]] = 4;
            (*profile->SpeciesProgressDeck)[names[i]] = data::SpecieProgress{0, 0};
        }
        profile->Squads.emplace();
        (*profile->Squads)[1] = squad;
        data::PlayerProgressController::Instance().SetProfileData(profile);

        battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
        setup.ResetForTests();
        // Three enemies in one round that attack every turn: the move ends with their
        // projectiles as well as the squad's.
        std::vector<battle::RoundData> rounds{
            {1, {Enemy("Glimmit", 3, 1), Enemy("Duskit", 3, 1), Enemy("Gloomlet", 3, 1)}},
            {2, {Enemy("Hexmoth", 4, 1)}}};
        setup.SetNextMatch(battle::GameMode::PVE, std::nullopt, 4, 1, rounds, nullptr);
        setup.GameType = battle::GameType::Normal;

        shell::SceneTable::Register(engine.Scenes());
        engine.Scenes().LoadSceneAsync("Game");
        const bool started = static_cast<bool>(m_harness.RunUntil(
            [&] {
                const auto* loader = m_harness->FindObjectOfType<battle::IngameLoader>();
                m_controller = m_harness->FindObjectOfType<battle::GameController>();
                m_input = m_harness->FindObjectOfType<board::InputManager>();
                return loader != nullptr && loader->Started() && m_controller != nullptr &&
                       m_controller->GetGameResolver() != nullptr && !m_controller->GameEnd() && m_input != nullptr &&
                       m_input->IsEnabled();
            },
            15.0));
        if (!started) throw std::runtime_error("the battle scene did not start");
    }
    ~BattleScene() {
        battle::MatchSetupData::Instance().ResetForTests();
        data::PlayerProgressController::Instance().Reset();
    }

    // The bot's first swap on the seeded board.
    void Move() {
        battle::Bot bot(*m_controller->GetGameResolver(), battle::BotBehaviour::Behaviour2);
        bot.Reseed(k_seed);
        for (int tries = 0; tries < 50; ++tries) {
            const std::optional<battle::Bot::Action> action = bot.getAction();
            if (action && action->first == battle::BotAction::Movement && action->second.size() >= 2) {
                m_controller->SwapOrbsAlly(action->second[0], action->second[1]);
                return;
            }
        }
        throw std::runtime_error("the bot finds no swap on the board");
    }
    // True once the move has played out and the player has the board back.
    bool MoveOver() const { return m_input->IsEnabled() || m_controller->GameEnd(); }
    void Step() { m_harness.Step(); }

private:
    engine::TestHarness m_harness;
    battle::GameController* m_controller = nullptr;
    board::InputManager* m_input = nullptr;
};

// The frame of the move that takes longest, counted from the swap: each frame's
// shortest time over a few calibration runs (so one preempted frame does not win),
// then the longest of those.
int BusiestFrame() {
    static const int busiest = [] {
        constexpr int k_calibrationRuns = 3;
        std::vector<std::chrono::nanoseconds> fastest;
        for (int run = 0; run < k_calibrationRuns; ++run) {
            BattleScene scene;
            scene.Move();
            int frame = 0;
            for (; frame < k_maxMoveFrames && (frame == 0 || !scene.MoveOver()); ++frame) {
                const auto start = std::chrono::steady_clock::now();
                scene.Step();
                const std::chrono::nanoseconds took = std::chrono::steady_clock::now() - start;
                if (static_cast<std::size_t>(frame) >= fastest.size()) {
                    fastest.push_back(took);
                } else if (took < fastest[static_cast<std::size_t>(frame)]) {
                    fastest[static_cast<std::size_t>(frame)] = took;
                }
            }
            if (frame == k_maxMoveFrames) throw std::runtime_error("the move never ended");
        }
        std::size_t slowest = 0;
        for (std::size_t frame = 1; frame < fastest.size(); ++frame) {
            if (fastest[frame] > fastest[slowest]) slowest = frame;
        }
        return static_cast<int>(slowest);
    }();
    return busiest;
}

void BM_BusiestBattleFrame(benchmark::State& state) {
    logging::Logger::Instance().SetMinimumLevel(logging::LogLevel::Error);
    const int busiest = BusiestFrame();
    for (auto _ : state) {
        state.PauseTiming();
        {
            BattleScene scene;
            scene.Move();
            for (int frame = 0; frame < busiest; ++frame) scene.Step();
            state.ResumeTiming();
            scene.Step();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["frame"] = busiest;
}

}  // namespace

BENCHMARK(BM_BusiestBattleFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
