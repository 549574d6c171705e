/*
 * Runs a whole battle scene in a test, without a device, a network or real time. The constructor
 * loads the fixture tables, registers templates and sounds, fills the profile and login data, puts
 * the commands on a scripted HTTP client, describes the match from a MatchSpec and loads "Game". A
 * test then calls Start to wait until the battle is playable, drives it through RunFor, Answer and
 * the view pointers, and reads the outcome from the rules, the scene, the sent bodies or the
 * tracked actions. Much of this state lives in process-wide singletons, which the destructor
 * resets.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/Analytics.h"
#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/LoginHandler.h"
#include "backend/WebRequestHelper.h"
#include "data/ProfileResolverResponse.h"
#include "json/Json.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "shell/AnalyticsHooks.h"
#include "battle/rules/Bot.h"
#include "battle/rules/BotConfig.h"
#include "battle/rules/GameResolver.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/rules/PVPMessage.h"
#include "battle/view/AlienTemplates.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/CombatManager.h"
#include "battle/view/CreatureTemplates.h"
#include "battle/view/GameController.h"
#include "battle/view/IngameLoader.h"
#include "battle/view/PVECombatManager.h"
#include "battle/view/SnapshotLoader.h"
#include "battle/view/TurnManager.h"
#include "board/view/BoardController.h"
#include "board/view/BoardTemplates.h"
#include "board/view/InputManager.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/testing/TestHarness.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/MatchmakingManager.h"
#include "platform/testing/MemoryPreferences.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/LocKit.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"

namespace battleflow_test {

// What the battle is started with.
struct MatchSpec {
    // The defaults give a PvE battle of three allies against a single round with one Glimmit.
    battle::GameMode mode = battle::GameMode::PVE;
    battle::GameType type = battle::GameType::Normal;
    // World and mission reach only a PvE match, as does enemyEvery below; the PvP branch reads
    // none of them.
    int world = 2;
    int mission = 4;
    // Becomes the profile's squad in both modes; in PvP it is also the local player's creature
    // list.
    std::vector<std::string> squad{"Cindrel", "Tidepup", "Sproutle"};
    // One round per entry, one creature of that species each.
    std::vector<std::string> enemies{"Glimmit"};
    // The enemies' attack cooldown in turns (0: the rules' default).
    int enemyEvery = 0;
    // PvP: the rival's and the local player's public ids; the rival moves first when set.
    std::string rival = "B";
    // The private id is this one with "id-" in front: "A" plays as "id-A".
    std::string local = "A";
    bool rivalFirst = false;
    // Copied into the login data even when empty, so no role is then set.
    std::optional<std::string> role;
    // No description at all (a fresh run).
    bool noMatch = false;
    // The English fixture texts loaded before the scene, so its labels show them.
    bool texts = false;
    // Runs on the rig's engine just before "Game" loads (a channel to open first).
    std::function<void(engine::Engine&)> beforeLoad;
};

// Only the name and level are set; the caller fills in anything else, such as the cooldown.
inline data::AlienData Entry(const std::string& name, int level = 1) {
    data::AlienData entry;
    entry.Name = name;
    entry.Level = level;
    return entry;
}

// The "Game" scene as the app builds it, on the fake clock, with the fixture
// tables, sound effects on, and a profile holding the squad; the scene table
// of the app is registered, so leaving the battle really asks for "WorldMap".
class BattleFlowRig {
public:
    // The device's clock, Unix seconds: 2026-01-02.
    static constexpr std::int64_t k_nowSeconds = 1767312000;

    explicit BattleFlowRig(const MatchSpec& spec = {}) {
        const auto loaded = data::PropsData::Instance().LoadProps(data::testing::FixtureTablesText());
        // A broken fixture stops the test here with the loader's message, before anything is built
        // on the tables.
        if (!loaded) throw std::runtime_error(loaded.Message());
        engine::Engine& engine = Engine();
        engine.MakeCurrent();
        board::BoardTemplates::Register(engine.Resources());
        battle::CreatureTemplates::Register(engine.Resources());
        battle::AlienTemplates::Register(engine.Resources());
        battle::BattleTemplates::Register(engine.Resources());
        modes::GameSceneBackgrounds::Register(engine.Resources());
        engine.Resources().RegisterAsset("audio_references",
                                         std::make_shared<shell::AudioReferences>(std::vector<shell::AudioClipRef>{}));
        // Only the clips of these four key lists are registered, each under its own path. A test
        // that plays another sound has to add its list here.
        for (const shell::SoundKeyList* keys :
             {&shell::SoundsDictionary::SWAP_ORB, &shell::SoundsDictionary::OK_COMMON_CLICK,
              &shell::SoundsDictionary::JINGLE_WIN, &shell::SoundsDictionary::JINGLE_LOSE}) {
            for (const std::string& path : *keys) {
                engine.Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, 1.f));
            }
        }
        sounds = &shell::SoundService::Instance(engine, m_preferences);
        // The login singleton may still hold the data of an earlier test, so it is reset and read
        // again before the fields below are written.
        backend::LoginHandler::Instance().Reset();
        backend::LoginHandler::Instance().CheckSaveFile();
        backend::LoginHandler::LoginData()->SoundFxEnabled = true;
        backend::LoginHandler::LoginData()->MusicEnabled = false;
        backend::LoginHandler::LoginData()->Role = spec.role;
        analytics::Analytics::ResetForTests();
        // The hook keeps a pointer to this rig and writes to actions, which is declared before the
        // harness and so outlives the engine.
        shell::AnalyticsHooks::Of(engine).SendAction = [this](const std::string& action, const std::string& trigger,
                                                             const std::string& type) {
            actions.push_back(action + "|" + trigger + "|" + type);
        };
        // The command queue on a scripted transport: every POST waits for Answer.
        backend::Constants::SetBackend(
            R"({"login":"https://login.test","props":"https://props.test","aeon":"https://aeon.test",)"
            R"("pvp":"wss://pvp.test","friends":"https://friends.test"})");
        auto client = std::make_unique<platform::ScriptedHttpClient>();
        // Taken before the move, which leaves client empty; from then on this raw pointer is the
        // test's only way to the transport.
        http = client.get();
        backend::WebRequestHelper::Create(engine, std::move(client));
        commands = std::make_unique<backend::CommandManager>(engine, [] { return std::string("token-1"); });

        auto profile = std::make_shared<data::ProfileData>();
        json::OrderedMap<int, std::string> squad;
        profile->SpeciesDeck.emplace();
        profile->SpeciesProgressDeck.emplace();
        for (std::size_t i = 0; i < spec.squad.size(); ++i) {
            // Slots count from 0. A species named twice fills two slots but has one entry in each
            // deck.
            squad[static_cast<int>(i)] = spec.squad[i];
            (*profile->SpeciesDeck)[spec.squad[i]] = 1;
            (*profile->SpeciesProgressDeck)[spec.squad[i]] = data::SpecieProgress{0, 0};
        }
        // The squad is stored under key 1, the only one in the profile.
        profile->Squads.emplace();
        (*profile->Squads)[1] = squad;
        data::PlayerProgressController::Instance().SetProfileData(profile);
        // The clock answers in milliseconds, hence the factor of 1000, and always gives the same
        // moment however long the battle runs.
        data::PlayerProgressController::Instance().SetDeviceClock([] { return k_nowSeconds * 1000; });

        battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
        // Cleared even for noMatch, so that a fresh run finds no match left by an earlier test.
        setup.ResetForTests();
        if (!spec.noMatch) {
            if (spec.mode == battle::GameMode::PVE) {
                std::vector<battle::RoundData> rounds;
                for (std::size_t i = 0; i < spec.enemies.size(); ++i) {
                    data::AlienData enemy = Entry(spec.enemies[i]);
                    enemy.Every = spec.enemyEvery;
                    // Rounds are numbered from 1: two enemies give rounds 1 and 2 with one
                    // creature each.
                    rounds.push_back({static_cast<std::int32_t>(i + 1), {enemy}});
                }
                setup.SetNextMatch(battle::GameMode::PVE, std::nullopt, spec.mission, spec.world, rounds, nullptr);
            } else {
                battle::PVPMessage ready;
                ready.status = "Game Ready";
                battle::Player ally;
                ally.ID = "id-" + spec.local;
                ally.publicID = spec.local;
                for (const std::string& name : spec.squad) ally.AliensData.push_back(Entry(name));
                battle::Player enemy;
                enemy.ID = "id-" + spec.rival;
                enemy.publicID = spec.rival;
                enemy.GroupType = battle::GroupType::Enemy;
                // Unlike in PvE, the names form one squad that fights together, not one round
                // each.
                for (const std::string& name : spec.enemies) enemy.AliensData.push_back(Entry(name));
                ready.Ally = ally;
                ready.Enemy = enemy;
                ready.cologbag = {board::ElementType::Fire, board::ElementType::Water, board::ElementType::Plant,
                                  board::ElementType::Light, board::ElementType::Shadow};
                // The first player is named by the private ID, not the public one.
                ready.currentPlayer = spec.rivalFirst ? enemy.ID : ally.ID;
                ready.seed = 7;
                setup.SetNextMatchPVP(std::nullopt, ready);
            }
        }
        // Set after the match is described, and also when there is none.
        setup.GameType = spec.type;

        if (spec.texts) {
            const json::Result read = shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json"));
            if (!read) throw std::runtime_error(read.Message());
        }
        shell::SceneTable::Register(engine.Scenes());
        // Tables, profile and match are ready by now, so the callback can still change them before
        // the scene reads them. The test for an empty function is needed because calling one
        // throws.
        if (spec.beforeLoad) spec.beforeLoad(engine);
        engine.Scenes().LoadSceneAsync("Game");
        // Loading takes frames, so the harness runs until the controller exists. It may not have
        // finished its Init yet; waiting for that is Start's job.
        m_harness.RunUntil([&] { return m_harness->FindObjectOfType<battle::GameController>() != nullptr; }, 5.0);
        loader = m_harness->FindObjectOfType<battle::IngameLoader>();
        controller = m_harness->FindObjectOfType<battle::GameController>();
        input = m_harness->FindObjectOfType<board::InputManager>();
        boardView = m_harness->FindObjectOfType<board::BoardController>();
    }
    ~BattleFlowRig() {
        // Must go first: commands is declared before m_harness, so without this it would be
        // destroyed after the engine it was built on.
        commands.reset();
        backend::Constants::Clear();
        battle::MatchSetupData::Instance().ResetForTests();
        data::PlayerProgressController::Instance().Reset();
        backend::LoginHandler::Instance().Reset();
        analytics::Analytics::ResetForTests();
        data::PropsData::Instance().Reset();
    }
    // The analytics hook holds this object's address, so a copy would leave the actions going to
    // the original.
    BattleFlowRig(const BattleFlowRig&) = delete;
    BattleFlowRig& operator=(const BattleFlowRig&) = delete;

    engine::TestHarness& Harness() { return m_harness; }
    engine::Engine& Engine() { return m_harness.GetEngine(); }

    // Frames until the controller's Init has finished; false after 5 s.
    // Frames until the controller's Init has finished and, in PvE, the first
    // round's banner has given the player the board; false after 10 s.
    bool Start() {
        return static_cast<bool>(m_harness.RunUntil(
            [&] {
                // The null check comes first because loader stays null when the scene did not
                // arrive in time; Start then returns false instead of crashing. PvP does not wait
                // for the input, so Start can return while the board is still closed to the
                // player.
                return loader != nullptr && loader->Started() &&
                       (controller->CurrentGameMode() == battle::GameMode::PVP || input->IsEnabled());
            },
            10.0));
    }
    void RunFor(double seconds) { m_harness.RunFor(seconds); }

    // The bot's next swap on the live board.
    std::pair<board::Vector2Integer, board::Vector2Integer> AnyValidSwap() {
        // A new bot is built on the live rules for each call, so the battle must have started.
        battle::Bot bot(Rules(), battle::BotBehaviour::Behaviour2);
        for (int tries = 0; tries < 50; ++tries) {
            const std::optional<battle::Bot::Action> action = bot.getAction();
            // The bot may also offer an ultimate or a move on a single cell. Those are skipped and
            // it is asked again, up to 50 times.
            if (action && action->first == battle::BotAction::Movement && action->second.size() >= 2) {
                return {action->second[0], action->second[1]};
            }
        }
        throw std::runtime_error("the bot finds no swap on the board");
    }

    // Below the scene's root, active or not ("Canvas/BTN_Auto").
    engine::GameObject* Object(std::string_view path) {
        // Null when the scene has no "GameRoot", so a test can check for an object without
        // crashing.
        engine::GameObject* root = m_harness->Find("GameRoot");
        return root != nullptr ? root->FindChild(path) : nullptr;
    }

    // The turn panel shows `side` acting, as at a turn change.
    void ShowTurn(battle::GroupType side) {
        battle::TurnSnapshot turn;
        turn.currentPlayer = side;
        turn.turn = 1;
        battle::TurnManager* turns = m_harness->FindObjectOfType<battle::TurnManager>(true);
        // ChangeTurn takes no argument and works from the stored snapshot, so that has to be set
        // first. Only the panel is told; the turn kept by the rules does not move.
        turns->SetNewTurnSnapshot(turn);
        turns->ChangeTurn();
    }
    battle::PVECombatManager* Pve() { return m_harness->FindObjectOfType<battle::PVECombatManager>(true); }

    // Follows the controller without a null check, as Combat does, so call either only after Start
    // has returned true.
    battle::GameResolver& Rules() { return *controller->GetGameResolver(); }
    battle::CombatManager& Combat() { return *controller->ActiveCombatManager(); }

    // Answers the oldest unanswered POST and runs the frame that delivers it.
    void Answer(platform::ScriptedHttpClient::Reply reply) {
        // The reply is queued before the step, so the frame that runs next finds it.
        http->Script(std::move(reply));
        m_harness.Step();
    }
    // The request bodies sent so far.
    std::vector<std::string> Bodies() const {
        std::vector<std::string> bodies;
        for (const auto& sent : http->Requests()) bodies.push_back(sent.request.body);
        return bodies;
    }
    // Builds the body of a successful profile answer, ready to be put in the reply given to
    // Answer.
    static std::string ProfileReply(const data::ProfileData& profile, std::optional<std::string> meta) {
        data::ProfileResolverResponse reply;
        reply.result = data::ProfileResolverResult::OK;
        reply.profile = profile;
        reply.meta = std::move(meta);
        return json::Write(reply);
    }

    // "action|trigger|type" of every tracked action.
    std::vector<std::string> actions;
    platform::ScriptedHttpClient* http = nullptr;
    std::unique_ptr<backend::CommandManager> commands;

    // The scene owns the four objects below. They are looked up once, in the constructor, and are
    // null if the scene did not load.
    battle::IngameLoader* loader = nullptr;
    battle::GameController* controller = nullptr;
    board::InputManager* input = nullptr;
    board::BoardController* boardView = nullptr;
    shell::SoundService* sounds = nullptr;

private:
    // Built before the constructor's body runs, which is why the body can use Engine() from its
    // first lines.
    engine::TestHarness m_harness;
    platform::MemoryPreferences m_preferences;
};

}  // namespace battleflow_test
