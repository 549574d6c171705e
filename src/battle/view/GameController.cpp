/*
 * Runs one match on screen by joining the rules (GameResolver) to the board, touch input, combat
 * presentation, turn panel and timer. Init wires their events to the methods here. A player's or
 * bot's swap goes to the board, its matches feed the combat, and the end of the attacks starts
 * WaitEndAttack, which changes the turn and lets the next move begin. EnableInput guards touch
 * input with shared flags such as m_gameEnd and m_autoPlay, so a flag has to change before input
 * is asked to open. The match ends through ShowEndLevelPopup, which plays the fanfare, may offer a
 * continue, and then reports the result once.
 */
#include "battle/view/GameController.h"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "analytics/Analytics.h"
#include "analytics/schema/KarvofightersEvents.h"
#include "backend/CommandManager.h"
#include "backend/LoginHandler.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/Bot.h"
#include "battle/rules/GameResolver.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/rules/PVPClientMessage.h"
#include "battle/rules/Player.h"
#include "battle/view/AlienTooltipController.h"
#include "battle/view/CombatManager.h"
#include "battle/view/ContinuePopup.h"
#include "battle/view/EnemyAI.h"
#include "battle/view/PVECombatManager.h"
#include "battle/view/PVPCombatManager.h"
#include "battle/view/RewardManager.h"
#include "battle/view/SnapshotLoader.h"
#include "battle/view/TimeController.h"
#include "battle/view/TurnManager.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/InGameTextManager.h"
#include "battle/view/ReferenceVault.h"
#include "data/LevelRecords.h"
#include "data/LootRecords.h"
#include "engine/ResourceRegistry.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "modes/EndLevel.h"
#include "modes/Helper.h"
#include "modes/MatchmakingManager.h"
#include "platform/ScreenSleep.h"
#include "shell/AnalyticsHooks.h"
#include "shell/ClipType.h"
#include "shell/LoadingType.h"
#include "shell/ManageScenes.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"

namespace battle {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

// With no login data the effects count as switched off, so callers need no null check of their
// own.
bool SoundFxOn() {
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    return login != nullptr && login->SoundFxEnabled;
}

// Sounds are decoration: a run without a sound service plays nothing.
template <class Play>
void WithSounds(Play play) {
    // The try covers both fetching the service and the call made on it, so a std::logic_error from
    // either one is logged and the match goes on in silence.
    try {
        play(shell::SoundService::Instance());
    } catch (const std::logic_error& error) {
        Log().Warning(std::string("GameController: no sound: ") + error.what());
    }
}

void PlayEffect(const shell::SoundKeyList& keys) {
    if (SoundFxOn()) WithSounds([&](shell::SoundService& sounds) { sounds.Play(keys); });
}

// Reads a tuning value by name from the gameplay table. If the lookup throws, the reason is logged
// and the caller's fallback is used, so a bad table changes a delay but does not stop the battle.
float Gameplay(std::string_view name, float fallback) {
    try {
        return data::PropsData::Instance().Tables()->Gameplay.GetFloat(name);
    } catch (const std::exception& error) {
        Log().Warning("GameController: " + std::string(name) + ": " + error.what());
        return fallback;
    }
}

// Accepts a number only if the whole text is one: "12" gives 12, while "12a" stops before the end
// and gives 0. Empty text, a minus sign and a value too large for 64 bits give 0 as well, so a
// caller cannot tell a real 0 from unreadable text.
std::uint64_t UnsignedOrZero(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The PvP enemy picker plays ultimates through the combat presentation.
class CombatForPicker final : public EnemyAI::Combat {
public:
    explicit CombatForPicker(engine::Ref<CombatManager> combat) : m_combat(std::move(combat)) {}
    void MakeUltimateAttack(GameAlienController& attacker, std::int32_t pFocused) override {
        // The handle is looked up at each attack, so a combat manager destroyed in the meantime
        // makes the call do nothing.
        if (CombatManager* combat = m_combat.Get()) combat->MakeUltimateAttack(attacker, pFocused);
    }

private:
    engine::Ref<CombatManager> m_combat;
};

}  // namespace

// Owns the adapter that Init passes to EnemyAI by reference. It is defined in this source because
// CombatForPicker lives in the unnamed namespace above and cannot be named in a header.
struct GameController::PickerParts {
    std::unique_ptr<CombatForPicker> combat;
};

// The offer to continue a lost match starts enabled; Init turns it off for PvP.
GameController::GameController() { m_continueEnabled = true; }

// Defaulted here, where PickerParts is a complete type, because a unique_ptr must see the full
// type to delete it.
GameController::~GameController() = default;

void GameController::Start() { StartCoroutine(ReleaseUnusedAssets(), "ReleaseUnusedAssets"); }

engine::Routine GameController::ReleaseUnusedAssets() {
    co_await GetEngine().Resources().UnloadUnusedAssets();
}

modes::EndLevel* GameController::GetEndLevelPopup() const { return m_endLevel.Get(); }

// Without a turn manager the acting side is Ally, so the checks for the player's own turn pass and
// moves are still accepted.
GroupType GameController::ActingSide() const {
    const TurnManager* turns = m_turnManager.Get();
    return turns != nullptr ? turns->CurrentPlayer() : GroupType::Ally;
}

// True between a PvE round's end and the start of the next. Both EnableInput and BotMoves ask it,
// so neither touch nor auto-play can move while the round is being announced.
bool GameController::ShowingRound() const {
    const PVECombatManager* pve = m_pVECombatManager.Get();
    return pve != nullptr && pve->m_showingRound;
}

bool GameController::SnapshotPanelShown() const {
#if KARVO_DEVTOOLS
    const SnapshotLoader* panel = m_snapshotLoader.Get();
    return panel != nullptr && panel->IsShown();
#else
    // Without the developer tools there is no snapshot panel, so this condition does not hold
    // input back in EnableInput.
    return false;
#endif
}

// Lists the references to be filled in from the scene's assets. Both combat managers are declared
// because the mode is known only in Init, which keeps the matching one and destroys the other. The
// snapshot loader is declared under the same build switch that guards its use in
// SnapshotPanelShown.
void GameController::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_timeController);
    fields.Reference(m_boardController);
    fields.Reference(m_pVECombatManager);
    fields.Reference(m_pVPCombatManager);
    fields.Reference(m_turnManager);
    fields.Reference(m_rewardManager);
    fields.Reference(m_inputManager);
    fields.Reference(m_alienTooltip);
    fields.Reference(m_endLevel);
    DeclarePvpAssetFields(fields);
#if KARVO_DEVTOOLS
    fields.Reference(m_snapshotLoader);
#endif
    fields.Reference(m_continuePopup);
    fields.Reference(m_cheatWin);
    fields.Reference(m_cheatLose);
    fields.Reference(m_snapshot);
    fields.Reference(m_fps);
    fields.Reference(m_moves);
    fields.Reference(m_auto);
    fields.Reference(m_battleSettings);
    fields.Reference(m_wellDone);
    fields.Reference(m_playSprite);
    fields.Reference(m_pauseSprite);
    fields.Reference(m_versus);
    fields.Reference(m_resyncPopup);
}

CombatManager* GameController::ActiveCombatManager() const { return m_combatManager.Get(); }

// ---- Init -------------------------------------------------------------------------------------------

void GameController::LeaveBattle(const char* reason) {
    Log().Error(std::string("GameController: ") + reason + "; leaving the battle");
    // Set before leaving, so that a late event cannot reopen input, a second board failure is
    // ignored and ShowEndLevelPopup refuses to start an end for a battle that is being left.
    m_gameEnd = true;
    if (board::InputManager* input = m_inputManager.Get()) input->DisableInput();
    GoToMainScreen();
}

// Builds the rules first, then the presentation for the mode, then the event wiring, and waits for
// the world's assets last. Each early exit goes through LeaveBattle, so a match that cannot be set
// up takes the player back to the menus.
engine::Routine GameController::Init() {
    const engine::Ref<GameController> self(*this);
    WithSounds([](shell::SoundService& sounds) { sounds.CacheGameSound(); });
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    if (login != nullptr && login->MusicEnabled) {
        WithSounds([](shell::SoundService& sounds) { sounds.PlayMusic(shell::ClipType::BATTLE_MUSIC); });
    }

    // Mission and mode are read before anything can fail, because LeaveBattle ends in
    // GoToMainScreen, which picks the target scene by mode. Once the rules accept the match, their
    // own mode replaces this one.
    MatchSetupData& setup = MatchSetupData::Instance();
    m_currenMissionLevel = setup.CurrentMission();
    m_currentGameMode = setup.CurrentGameMode();

    // Nothing to play is not a reason to sit on an empty board.
    if (!setup.MatchData()) {
        LeaveBattle("no match description");
        co_return;
    }
    m_gameResolver = std::make_unique<GameResolver>();
    if (const GameResolverResult built = m_gameResolver->Init(*setup.MatchData()); !built) {
        // Held in a named string because LeaveBattle takes a plain pointer, which has to stay
        // valid for the whole call.
        const std::string reason = "the rules refused the match: " + built.message;
        LeaveBattle(reason.c_str());
        co_return;
    }
    m_currentGameMode = m_gameResolver->getCurrentGameMode();
    board::BoardController* boardView = m_boardController.Get();
    board::InputManager* input = m_inputManager.Get();
    if (boardView == nullptr || input == nullptr) {
        LeaveBattle("the scene has no board or touch input");
        co_return;
    }
    // The board view works on the rules' own board resolver, so the moves shown and the moves
    // judged concern the same board.
    boardView->Init(m_gameResolver->GetBoardResolver());
    if (TimeController* timer = m_timeController.Get()) timer->EnableTimer(false);
    // Wraps a member function as an event handler. The generic lambda forwards whatever arguments
    // the event carries and does nothing once the controller is gone, so one wrapper fits events
    // of different signatures.
    auto on = [self](auto method) {
        return [self, method](auto&&... args) {
            if (GameController* controller = self.Get()) (controller->*method)(std::forward<decltype(args)>(args)...);
        };
    };

    if (m_currentGameMode == GameMode::PVP) {
        SubscribePvpChannel();
        if (CombatManager* pve = m_pVECombatManager.Get()) GetEngine().Destroy(pve);
        // std::get throws if the match data holds the other alternative, so the mode reported by
        // the rules must agree with the type of the match data. The PvE branch relies on the same
        // agreement.
        const auto& match = std::get<PVPMatchData>(m_gameResolver->GetMatchData());
        if (match.Player1) match.Player1->Init(*m_gameResolver, BotBehaviour::Behaviour1);
        if (match.Player2) match.Player2->Init(*m_gameResolver, BotBehaviour::Behaviour1);
        m_combatManager = m_pVPCombatManager;
        boardView->OnInvalidSwap.Add(on(&GameController::ChangeTurn));
        m_gameResolver->OnTimerSemaforoChange.Add(on(&GameController::TurnChangedSemaforo));
        // The picker needs a combat presentation to play ultimates through, so it is created only
        // if the scene has the PvP manager. The adapter comes first because EnemyAI is constructed
        // with a reference to it.
        if (m_pVPCombatManager) {
            m_pickerParts = std::make_unique<PickerParts>();
            m_pickerParts->combat = std::make_unique<CombatForPicker>(m_combatManager);
            m_enemyAI = std::make_unique<EnemyAI>(*boardView, *m_pickerParts->combat);
        }
        // A player absent from the match data is shown with an empty id instead of stopping the
        // setup.
        if (TurnManager* turns = m_turnManager.Get()) {
            turns->ShowPlayerBars(match.Player1 ? match.Player1->publicID : std::string(),
                                  match.Player2 ? match.Player2->publicID : std::string());
        }
        const std::string rival = match.Player2 ? match.Player2->publicID : std::string();
        const std::string local = match.Player1 ? match.Player1->publicID : std::string();
        if (engine::GameObject* versus = m_versus.Get()) {
            if (auto* label = versus->GetComponentInChildren<engine::Label>(true)) {
                label->SetText(rival + "\n\nVS\n\n" + local);
            }
            versus->SetActive(true);
        }
        if (engine::GameObject* autoButton = m_auto.Get()) autoButton->SetActive(false);
        // A lost PvP match goes straight from the fanfare to its end, with no continue popup.
        m_continueEnabled = false;
    } else {
        if (CombatManager* pvp = m_pVPCombatManager.Get()) GetEngine().Destroy(pvp);
        // PvE starts with the board locked; the handlers for the next round and for the end of the
        // enemies' attacks ask for it to be opened.
        input->DisableInput();
        const auto& match = std::get<PVEMatchData>(m_gameResolver->GetMatchData());
        if (match.Player1) match.Player1->Init(*m_gameResolver, BotBehaviour::Behaviour1);
        if (PVECombatManager* pve = m_pVECombatManager.Get()) {
            // The round handlers are in place before pve->Init below, so a round event raised
            // during that call already finds them.
            pve->OnEndRound.Add([self] {
                GameController* controller = self.Get();
                if (controller == nullptr) return;
                controller->EnableInput(false);
                if (PVECombatManager* shown = controller->m_pVECombatManager.Get()) shown->m_showingRound = true;
            });
            pve->OnNextRound.Add([self] {
                GameController* controller = self.Get();
                if (controller == nullptr) return;
                // The flag has to fall first: while ShowingRound is true, EnableInput(true)
                // returns without opening anything and BotMoves gives up, so the new round would
                // start locked.
                if (PVECombatManager* shown = controller->m_pVECombatManager.Get()) shown->m_showingRound = false;
                controller->EnableInput(true);
                controller->SuggestMatch();
                controller->ManageAuto();
            });
            pve->Init(m_currenMissionLevel, true);
            pve->OnPVEAlienStartAttacking.Add(on(&GameController::PVEAlienStartAttacking));
            pve->OnPVEAlienStopAttacking.Add(on(&GameController::PVEAlienStopAttacking));
        }
        m_combatManager = m_pVECombatManager;
        // Auto-play is not offered in the first two missions of world 1: world 1, mission 2 hides
        // the button, while mission 3 or world 2, mission 1 keeps it.
        if (setup.CurrentWorld() == 1 && setup.CurrentMission() <= 2) {
            if (engine::GameObject* autoButton = m_auto.Get()) autoButton->SetActive(false);
        }
    }
    // Checked once for both modes, since either branch may have copied an empty reference from the
    // scene. The wiring below uses the pointer without further checks.
    CombatManager* combat = m_combatManager.Get();
    if (combat == nullptr) {
        LeaveBattle("the scene has no combat presentation for the mode");
        co_return;
    }

    if (engine::GameObject* autoButton = m_auto.Get()) {
        if (auto* button = autoButton->GetComponentInChildren<engine::Button>(true)) {
            button->OnClick().AddListener([self] {
                if (GameController* controller = self.Get()) controller->OnToggleAuto();
            });
        }
    }

    // Every handler reaches the controller through its weak handle: the scene
    // may unload while a presentation component still raises.
    boardView->OnInvalidSwapLock.Add(on(&GameController::EnableInput));
    // Both the lock and the unlock event hand their flag straight to EnableInput, so an unlock
    // after a refused swap still has to pass its conditions, such as auto-play being off.
    boardView->OnInvalidSwapUnlock.Add(on(&GameController::EnableInput));
    boardView->OnValidSwap.Add(on(&GameController::ValidSwap));
    boardView->OnMatchEnd.Add(on(&GameController::SwapMovementEnd));
    boardView->OnDeactivateOrbs.Add(on(&GameController::OrbsDeactivated));
    combat->OnAllyStartAttack.Add(on(&GameController::AllyStartAttack));
    combat->OnOrbsAbsorbed.Add(on(&GameController::OrbsAbsorbed));
    combat->OnEnemyAlienDie.Add(on(&GameController::EnemyAlienDied));
    input->OnAlienUltimate.Add(on(&GameController::UseAlienUltimate));
    input->OnHightlightBegan.Add(on(&GameController::HighlightOrbStart));
    input->OnHighlightEnded.Add(on(&GameController::HighlightOrbEnd));
    combat->OnUltimateAttackEnd.Add(on(&GameController::EndUseAlienUltimate));
    combat->OnAttackEnd.Add(on(&GameController::OnAttackEnd));
    input->OnSwap.Add(on(&GameController::SwapOrbsAlly));
    input->OnDoubleClick.Add(on(&GameController::DoubleClickOrb));
    // An accepted double tap is handled like an accepted swap: input closes until the attacks that
    // follow are over.
    boardView->OnValidDoubleClick.Add(on(&GameController::ValidSwap));
    if (TurnManager* turns = m_turnManager.Get()) turns->OnTurnChange.Add(on(&GameController::TurnChanged));
    if (TimeController* timer = m_timeController.Get()) timer->OnTimeOut.Add(on(&GameController::TimeOut));
    boardView->OnBoardFailed.Add([self](const board::BoardResult&) {
        if (GameController* controller = self.Get()) controller->OnBoardFailed();
    });

    m_autoAI = std::make_unique<Bot>(*m_gameResolver, BotBehaviour::Behaviour2);
    boardView->m_combatManager = engine::Ref<engine::Component>(combat);

    // In PvP the client reports that it is ready and the server starts the turns. PvE has no
    // server turn, so the first one is started here, with the snapshot handed over before
    // ChangeTurn, in the same order that SwapMovementEnd and WaitEndAttack keep later.
    if (m_currentGameMode == GameMode::PVP) {
        SendClientMessage("playerready", json::Write(PVPClientMessage::PlayerReady()));
    } else {
        // This is subscribed for PvE alone. The cheat buttons raise the same event, so a forced
        // end takes the same path as a real one.
        combat->OnPlayerWin.Add(on(&GameController::ShowEndLevelPopup));
        if (TurnManager* turns = m_turnManager.Get()) {
            turns->SetNewTurnSnapshot(m_gameResolver->GetSnapshotManager().GetLastTurnSnapshot());
            turns->ChangeTurn();
        }
    }

    combat->SetAlienTemplates(m_alienTemplate, m_alienTemplate);
    combat->SetCombatResolver(m_gameResolver->GetCombatResolver());
    // The click handlers hold a weak handle to the input instead of the raw pointer, so a tap that
    // arrives after the input is destroyed is dropped.
    const engine::Ref<board::InputManager> inputRef(*input);
    combat->RegisterOnClickAllyFunction([inputRef](GameAlienController& ally) {
        if (board::InputManager* touch = inputRef.Get()) touch->OnClickOnAllyAlien(ally);
    });
    combat->RegisterOnClickEnemyFunction(
        [inputRef](GameAlienController& enemy) {
            if (board::InputManager* touch = inputRef.Get()) touch->OnClickOnEnemyAlien(enemy);
        },
        {});
    combat->InitUltimateCinematicPopupAliens();
    const engine::Ref<AlienTooltipController> tooltip = m_alienTooltip;
    combat->RegisterOnHoldFunction(
        [tooltip](GameAlienController& alien) {
            if (AlienTooltipController* shown = tooltip.Get()) shown->FillAlienData(alien);
        },
        [tooltip](bool show) {
            if (AlienTooltipController* shown = tooltip.Get()) shown->ShowTooltip(show);
        });
    ShowCheats();

    co_await boardView->SetWorldCustomAssets(setup.CurrentWorld());
    // The scene may have been unloaded during the wait, and from here on members are used again.
    if (!self) co_return;

    if (const engine::Ref<ReferenceVault> vault = ReferenceVault::Instance()) {
        if (InGameTextManager* texts = vault->m_inGameTextManager.Get()) texts->Init();
    }
    // The manager is looked up afresh, because the pointer taken before the wait may no longer be
    // valid. FinishPvpInit comes after this call, so it finds the combat already initialised.
    if (CombatManager* active = m_combatManager.Get()) active->Init(m_currentGameMode);
    if (m_currentGameMode == GameMode::PVP) FinishPvpInit();
}

void GameController::ShowCheats() {
    const engine::Ref<GameController> self(*this);
    if (engine::GameObject* win = m_cheatWin.Get()) {
        if (auto* button = win->GetComponent<engine::Button>()) {
            button->OnClick().AddListener([self] {
                if (GameController* controller = self.Get()) controller->OnCheat();
            });
        }
    }
    if (engine::GameObject* lose = m_cheatLose.Get()) {
        if (auto* button = lose->GetComponent<engine::Button>()) {
            button->OnClick().AddListener([self] {
                if (GameController* controller = self.Get()) controller->OnCheatLose();
            });
        }
    }
    // The developer controls appear only in a build with the tools and for a login whose role is
    // "admin". In every other case the loop below hides them, even if the scene has them switched
    // on.
    bool admin = false;
#if KARVO_DEVTOOLS
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    admin = login != nullptr && login->Role && *login->Role == "admin";
#endif
    for (const engine::Ref<engine::GameObject>& object : {m_snapshot, m_cheatWin, m_cheatLose, m_fps, m_moves}) {
        if (engine::GameObject* shown = object.Get()) shown->SetActive(admin);
    }
}

void GameController::OnCheat() {
    // Ignored outside PvE, because OnPlayerWin is connected to the end of the match in that mode
    // alone.
    if (m_currentGameMode != GameMode::PVE) return;
    if (CombatManager* combat = m_combatManager.Get()) combat->OnPlayerWin.Invoke(true);
}

void GameController::OnCheatLose() {
    if (m_currentGameMode != GameMode::PVE) return;
    if (CombatManager* combat = m_combatManager.Get()) combat->OnPlayerWin.Invoke(false);
}

// ---- Input and moves --------------------------------------------------------------------------------

void GameController::EnableInput(bool pEnable) {
    // Closing is unconditional, while opening is a request that may be refused. Callers may
    // therefore ask for input at the end of any step without checking the state of the match
    // themselves.
    board::InputManager* input = m_inputManager.Get();
    if (input == nullptr) return;
    if (!pEnable) {
        input->DisableInput();
        return;
    }
    // Any one of these keeps the board locked. With auto-play on, for instance, the end of the
    // enemies' attacks asks for input and gets none, so the player's touch cannot cut into the
    // bot's turn. No refused request is remembered: whoever clears a flag has to ask again.
    if (m_autoPlay || SnapshotPanelShown() || m_gameEnd || m_pvpTimeout || m_clientTimeout || ShowingRound()) return;
    input->EnableInput();
}

void GameController::RewriteMoves() {
    if (engine::Label* label = txtMoves.Get()) {
        // Shows swaps, double taps and ultimates in that order, so three swaps, one double tap and
        // no ultimate read "3:1:0".
        label->SetText(std::to_string(moves) + ":" + std::to_string(bombs) + ":" + std::to_string(specials));
    }
}

void GameController::SendClientMessage(const std::string& action, const std::string& json) {
    // The message is recorded before it is sent, so the list also holds messages whose sending
    // failed.
    m_sentMessages.push_back(json);
    const engine::AsyncOperation sent = modes::MatchmakingManager::WebSocketWrapper().Send(json);
    // Only a failure known at once is logged here; a send still under way is not waited for. The
    // action name serves the log and is not added to the message.
    if (sent.IsDone() && sent.Failed()) Log().Warning("GameController: \"" + action + "\" not sent: " + sent.Error());
}

void GameController::SendMove(board::Vector2Integer orb1, board::Vector2Integer orb2) {
    const CombatManager* combat = m_combatManager.Get();
    // -1 stands for no focused enemy if there is no combat manager to ask.
    const int focused = combat != nullptr ? combat->GetFocusedAlienPosition() : -1;
    // Two equal cells mean a double tap. Cells (2,3) and (2,3) are sent as a tap on (2,3), while
    // (2,3) and (2,4) are sent as a swap.
    SendClientMessage("move", json::Write(orb1 == orb2 ? PVPClientMessage::DoubleTap(orb1, focused)
                                                       : PVPClientMessage::Move(orb1, orb2, focused)));
}

void GameController::SwapOrbsAlly(board::Vector2Integer orb1Position, board::Vector2Integer orb2Position) {
    ++moves;
    RewriteMoves();
    if (ActingSide() != GroupType::Ally) return;
    // The move goes to the server before it is played on the local board, and only after the turn
    // check, so a swap in the rival's turn is neither sent nor played.
    if (m_currentGameMode == GameMode::PVP) SendMove(orb1Position, orb2Position);
    PlayEffect(shell::SoundsDictionary::SWAP_ORB);
    if (board::BoardController* boardView = m_boardController.Get()) boardView->SwapOrbs(orb1Position, orb2Position, -1);
}

void GameController::DoubleClickOrb(board::Vector2Integer orb1Position) {
    if (ActingSide() != GroupType::Ally) return;
    ++bombs;
    RewriteMoves();
    board::BoardController* boardView = m_boardController.Get();
    if (boardView == nullptr) return;
    if (m_currentGameMode == GameMode::PVP) {
        // A tap on a plain orb is not a move and is not reported to the server. The cell has to be
        // read before CheckSpecialDoubleClick below, which may set off the special and change what
        // lies there.
        if (HoldsSpecial(orb1Position)) SendMove(orb1Position, orb1Position);
    }
    boardView->CheckSpecialDoubleClick(orb1Position, -1);
}

void GameController::UseAlienUltimate(GameAlienController& alien, int mFocused) {
    // An ultimate is accepted only from the side whose turn it is. The panel, the paused timer and
    // the closed input set up below are undone in EndUseAlienUltimate when the combat reports the
    // end.
    if (ActingSide() != alien.GroupType()) return;
    ++specials;
    RewriteMoves();
    ShowPanelOverBoard(true);
    PauseTimer(true);
    EnableInput(false);
    CombatManager* combat = m_combatManager.Get();
    if (combat == nullptr) return;
    // Read before the ultimate plays: its hit may change the alive list.
    const bool ally = alien.GroupType() == GroupType::Ally;
    int index = -1;
    // Finds the creature's place among the living allies for the analytics event; the first one
    // with the same name counts. If it is second in the row the action ends in "special.1", and if
    // it is not found the action ends in "special.-1".
    if (ally) {
        if (const GameAlienGroup* allies = combat->AllyAliens()) {
            const std::vector<GameAlienController*> alive = allies->Aliens();
            for (std::size_t i = 0; i < alive.size(); ++i) {
                if (alive[i]->AlienName() == alien.AlienName()) {
                    index = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    combat->MakeUltimateAttack(alien, mFocused);
    if (ally) {
        shell::AnalyticsHooks::Action(GetEngine(), "section.match.user.special." + std::to_string(index),
                                     "user.interaction",
                                         "user");
    }
}

void GameController::ValidSwap() {
    PauseTimer(false);
    // Input stays closed through the matches and attacks that follow; WaitEndAttack decides when
    // it may open again.
    EnableInput(false);
}

void GameController::OrbsDeactivated(const std::vector<board::OrbController*>& orbs, int index) {
    CombatManager* combat = m_combatManager.Get();
    if (combat == nullptr) return;
    // Both calls get the same orbs and the same index, and collecting comes first, so the
    // explosion pass runs once the creatures have been given theirs.
    combat->CollectMatchOrbs(orbs, index);
    combat->ExplodeNotCollectedOrbs(orbs, index);
}

void GameController::SwapMovementEnd(bool) {
    // The board has come to rest, so the collected orbs now turn into attacks. Their end arrives
    // through OnAttackEnd.
    EnableInput(false);
    ShowPanelOverBoard(true);
    if (CombatManager* combat = m_combatManager.Get()) combat->MakeAllAliensAttack();
    if (m_gameResolver) {
        if (TurnManager* turns = m_turnManager.Get()) {
            // Hands over the rules' latest turn while the attacks still play. The change of turn
            // itself follows in WaitEndAttack.
            turns->SetNewTurnSnapshot(m_gameResolver->GetSnapshotManager().GetLastTurnSnapshot());
        }
    }
}

void GameController::AllyStartAttack() { ShowPanelOverBoard(true); }

void GameController::OrbsAbsorbed() { ShowPanelOverBoard(true); }

// The work after an attack has to wait for tutorials, enemy attacks and a reshuffle, so it runs as
// a coroutine and the event returns at once.
void GameController::OnAttackEnd() { StartCoroutine(WaitEndAttack(), "WaitEndAttack"); }

void GameController::ShowPanelOverBoard(bool panel) {
    TurnManager* turns = m_turnManager.Get();
    if (turns == nullptr) return;
    // The side is passed on as two flags: in the player's turn the panel gets true for Ally and
    // false for Enemy, in the enemy's turn the reverse.
    const GroupType side = turns->CurrentPlayer();
    turns->PanelOverBoard(panel, side == GroupType::Ally, side == GroupType::Enemy);
}

void GameController::PauseTimer(bool pForce) {
    if (TimeController* timer = m_timeController.Get()) timer->PauseTimer(pForce);
}

void GameController::EnemyAlienDied(GameAlienController& alien) {
    if (RewardManager* rewards = m_rewardManager.Get()) rewards->DropAlienRewards(alien);
}

void GameController::PVEAlienStartAttacking() {
    EnableInput(false);
    ShowPanelOverBoard(true);
}

void GameController::PVEAlienStopAttacking() {
    if (const PVECombatManager* pve = m_pVECombatManager.Get()) pve->CheckCombatWithSnapshot();
    // During the tutorial input stays as it is here, since opening the board would let the player
    // step outside the guided move.
    if (!isInTutorial) EnableInput(true);
    ShowPanelOverBoard(false);
}

// Puts both the rules and the screen back to a saved state. A null snapshot stands for the latest
// one the rules hold. Returns false, with the screen unchanged, if there is no match or the rules
// refuse the snapshot.
bool GameController::LoadSnapshot(std::shared_ptr<GameSnapshot> snapshot) {
    if (!m_gameResolver) return false;
    if (!snapshot) snapshot = m_gameResolver->GetSnapshotManager().GetLastGameSnapshotShared();
    // The rules check the snapshot first: refused, nothing on screen changes either.
    if (const GameResolverResult loaded = m_gameResolver->LoadSnapshot(snapshot); !loaded) {
        Log().Warning("GameController: the snapshot was refused: " + loaded.message);
        return false;
    }
    // The screen is drawn from what the rules now hold and not from the argument, so the two
    // cannot start from different states.
    const GameSnapshot& last = m_gameResolver->GetSnapshotManager().GetLastGameSnapshot();
    if (TurnManager* turns = m_turnManager.Get()) turns->LoadSnapshot(last.turnSnapshot);
    // A snapshot may hold several board steps, and the last is where the board came to rest. With
    // no steps at all the board view is left as it is.
    if (!last.boardSnapshots.empty()) {
        if (board::BoardController* boardView = m_boardController.Get()) {
            boardView->LoadSnapshot(last.boardSnapshots.back());
        }
    }
    // The rows are rebuilt from the snapshot: an end the screen drew from the old rows
    // (a celebration under way, or a match it counted as decided) goes with them, and only
    // the rules' own verdict on the loaded state stands.
    m_pvpDecided = m_gameResolver->GameFinished();
    if (PVPCombatManager* pvp = m_pVPCombatManager.Get()) pvp->ForgetResult();
    if (CombatManager* combat = m_combatManager.Get()) {
        combat->Init(m_currentGameMode);
        // The old creature controllers are dropped before the click handlers are registered again
        // with the loaded combat state. Without that second registration, taps on the rebuilt rows
        // would not reach the input manager.
        combat->ClearGameAlienControllers();
        const engine::Ref<board::InputManager> inputRef = m_inputManager;
        combat->RegisterOnClickAllyFunctionAfterSnapshot(
            [inputRef](GameAlienController& ally) {
                if (board::InputManager* touch = inputRef.Get()) touch->OnClickOnAllyAlien(ally);
            },
            last.combatSnapshot);
        combat->RegisterOnClickEnemyFunctionAfterSnapshot(
            [inputRef](GameAlienController& enemy) {
                if (board::InputManager* touch = inputRef.Get()) touch->OnClickOnEnemyAlien(enemy);
            },
            last.combatSnapshot);
    }
    // The chosen target belongs to the rows from before the load, so it is cleared together with
    // them.
    if (board::InputManager* input = m_inputManager.Get()) input->SetEnemyTargetNull();
    return true;
}

void GameController::PauseTurnTimer(bool pause) {
    TimeController* timer = m_timeController.Get();
    // A turn is timed in PvP alone, so the call does nothing in PvE.
    if (timer == nullptr || m_currentGameMode != GameMode::PVP) return;
    if (pause) {
        timer->PauseTimer(true);
    } else {
        timer->RunTimer();
    }
}

// Carries the match from the end of one side's attacks to the next move: change of turn, the
// enemies' attacks in PvE, a reshuffle if the rules made one, then auto-play or a hint. After each
// wait it checks that the controller still exists before touching a member.
engine::Routine GameController::WaitEndAttack() {
    const engine::Ref<GameController> self(*this);
    // Comes first because the ActingSide checks below read the current player from the turn
    // manager and are about the side that moves next.
    if (TurnManager* turns = m_turnManager.Get()) turns->ChangeTurn();
    const CombatManager* combat = m_combatManager.Get();
    const GameAlienGroup* enemies = combat != nullptr ? combat->EnemyAliens() : nullptr;
    // If there is no enemy group this is false, so its absence does not keep the board closed.
    const bool enemiesDead = enemies != nullptr && enemies->IsAllGroupDead();
    // In PvP the rival's move that ended its turn does not open the board: the server
    // starts the new turn ("startnewturn" opens it, whether it came before this or comes
    // after), and a move made before that would be refused there, played here, and
    // undone by the repair.
    const bool awaitingServersTurn = m_currentGameMode == GameMode::PVP && m_gameResolver &&
                                     m_gameResolver->GetTurnResolver().TurnSnapshot().turn > m_pvpStartedTurn;
    // In PvP, if the rules stand at turn 5 and the last turn started by the server is 4, the board
    // stays closed. Once both are 5 this line may open it.
    if (ActingSide() == GroupType::Ally && !enemiesDead && !isInTutorial && !awaitingServersTurn) EnableInput(true);
    if (m_currentGameMode == GameMode::PVE) {
        // In PvE the enemies may still answer, so input closes again here. PVEAlienStopAttacking
        // asks for it once they have finished.
        EnableInput(false);
        if (waitingTutorial) {
            // The condition also turns false if the controller is gone, which ends the wait and
            // lets the check below leave the routine.
            engine::WaitWhile tutorial{[self] { return self && self->waitingTutorial; }};
            co_await tutorial;
            if (!self) co_return;
        }
        if (const PVECombatManager* pve = m_pVECombatManager.Get(); pve != nullptr && pve->EnemiesAttack()) {
            ShowPanelOverBoard(true);
            EnableInput(false);
            co_await engine::WaitForSeconds{Gameplay("k_delayBeforeEnemiesChargeAttack", 0.2f)};
            if (!self) co_return;
        }
        // Checked a second time because a tutorial step may have begun during the delay above. The
        // enemies must not attack behind it.
        if (waitingTutorial) {
            engine::WaitWhile tutorial{[self] { return self && self->waitingTutorial; }};
            co_await tutorial;
            if (!self) co_return;
        }
        if (PVECombatManager* pve = m_pVECombatManager.Get()) {
            // The routine is started on the PvE manager itself and awaited here, so the steps
            // below do not run until the enemies' attacks are done.
            co_await pve->StartCoroutine(pve->MakePveAttacks(), "MakePveAttacks");
            if (!self) co_return;
        }
    }
    if (m_gameResolver) {
        std::vector<board::BoardSnapshot>& steps = m_gameResolver->GetSnapshotManager().GetAllBoardSnapshots();
        // Only the last step matters, as it describes the board the next move starts from. The one
        // second wait keeps auto-play and the hint from acting while orbs are still being
        // rearranged.
        if (!steps.empty() && steps.back().reshuffleBoard) {
            if (board::BoardController* boardView = m_boardController.Get()) boardView->ReshuffleBoard();
            co_await engine::WaitForSeconds{1.f};
            if (!self) co_return;
        }
    }
    // Must come before the hint: ManageAuto may switch m_autoPlay on or off, and the hint is meant
    // for a player who moves by hand.
    ManageAuto();
    if (ActingSide() == GroupType::Ally && !m_autoPlay) SuggestMatch();
}

void GameController::EndUseAlienUltimate() {
    const board::BoardController* boardView = m_boardController.Get();
    // If the board is still moving, the timer and the panel are left alone here, because the
    // course of that move leads to WaitEndAttack, which settles them.
    if (boardView != nullptr && !boardView->Moving()) {
        if (m_currentGameMode == GameMode::PVP) StartCoroutine(ResumeTimer(), "ResumeTimer");
        // After a PvP timeout, or in the rival's turn, the board stays covered even though the
        // ultimate has ended.
        if (!m_pvpTimeout && ActingSide() == GroupType::Ally) {
            ShowPanelOverBoard(false);
            EnableInput(true);
        }
    }
    // Runs whatever the board is doing, so that auto-play goes on after an ultimate the bot
    // played.
    ManageAuto();
}

void GameController::HighlightOrbStart(board::Vector2Integer cell) {
    if (ActingSide() != GroupType::Ally) return;
    if (board::BoardController* boardView = m_boardController.Get()) boardView->HighlightOrbStart(cell);
}

void GameController::HighlightOrbEnd() {
    if (ActingSide() != GroupType::Ally) return;
    if (board::BoardController* boardView = m_boardController.Get()) boardView->HighlightOrbEnd();
}

void GameController::SuggestMatch() {
    if (board::BoardController* boardView = m_boardController.Get()) boardView->TrySuggestMatch();
}

// ---- Auto-play ----------------------------------------------------------------------------------

void GameController::SetKeepScreenAwake(bool awake) {
    // The wish is stored even on a platform without the service, where the call below is skipped.
    m_keepScreenAwake = awake;
    if (auto* screen = GetEngine().Services().Find<platform::ScreenSleep>()) screen->SetKeepAwake(awake);
}

void GameController::OnToggleAuto() {
    engine::GameObject* autoButton = m_auto.Get();
    engine::Image* picture = nullptr;
    // The button's layout counts: child 0 is the part shown while auto-play is on, and child 1
    // holds the play or pause picture. A button with fewer children still switches auto-play, just
    // without the visual change.
    if (autoButton != nullptr && autoButton->ChildCount() > 1) {
        picture = autoButton->Child(1)->GetComponentInChildren<engine::Image>(true);
    }
    // The button changes only m_autoPlayDesired, the player's wish. m_autoPlay, which says who is
    // moving now, follows in ManageAuto between moves, so a press in the middle of a move does not
    // change who controls it.
    if (m_autoPlayDesired) {
        PlayEffect(shell::SoundsDictionary::SWAP_ORB);
        if (picture != nullptr) picture->SetSprite(m_playSprite);
        // ManageAuto is not called on this path, so a bot move that is already waiting to be
        // played still goes ahead, and touch input comes back when ManageAuto next runs.
        m_autoPlayDesired = false;
        if (autoButton != nullptr && autoButton->ChildCount() > 0) autoButton->Child(0)->SetActive(false);
        SetKeepScreenAwake(false);
    } else {
        PlayEffect(shell::SoundsDictionary::OK_COMMON_CLICK);
        if (picture != nullptr) picture->SetSprite(m_pauseSprite);
        m_autoPlayDesired = true;
        if (autoButton != nullptr && autoButton->ChildCount() > 0) autoButton->Child(0)->SetActive(true);
        SetKeepScreenAwake(true);
        const board::InputManager* input = m_inputManager.Get();
        // Starts at once if the player could move right now. Otherwise the wish is picked up at
        // the next call, for example after the attacks or an ultimate.
        if (Player1CanMove() && input != nullptr && input->IsEnabled()) ManageAuto();
    }
    shell::AnalyticsHooks::Action(GetEngine(), 
        std::string("section.match.user.autoplay.") + (m_autoPlayDesired ? "on" : "off"), "user.interaction", "user");
}

bool GameController::Player1CanMove() const {
    const board::BoardController* boardView = m_boardController.Get();
    const CombatManager* combat = m_combatManager.Get();
    if (boardView == nullptr || combat == nullptr || !m_gameResolver) return false;
    // The board must be at rest and no ultimate may be playing, or a bot move would start on top
    // of another action.
    if (boardView->Moving() || !boardView->CanMove() || combat->IsUsingUltimate()) return false;
    const std::shared_ptr<Player>& player = m_gameResolver->GetTurnResolver().CurrentPlayer();
    // The bot's decisions come from the player's own AI object, so without one auto-play cannot
    // take over.
    return player != nullptr && player->AI != nullptr;
}

void GameController::ManageAuto() {
    if (PVECombatManager* pve = m_pVECombatManager.Get(); pve != nullptr && pve->m_startNewRound) {
        // Cleared before the text starts, because ManageAuto is called from several places and
        // would otherwise announce the same round again.
        pve->m_startNewRound = false;
        pve->StartCoroutine(pve->ShowRoundText(), "ShowRoundText");
    }
    if (m_autoPlay != m_autoPlayDesired) {
        if (!m_autoPlayDesired) {
            // Has to be false before EnableInput(true), which refuses while auto-play is on.
            m_autoPlay = false;
            EnableInput(true);
        } else {
            const board::InputManager* input = m_inputManager.Get();
            // If the player cannot move yet, m_autoPlay stays false and the wish remains open, so
            // the next call tries again.
            if (Player1CanMove() && input != nullptr && input->IsEnabled()) {
                m_autoPlay = true;
                EnableInput(false);
            }
        }
    }
    // Each call plans one move at most. The next is planned when that move's end, the end of an
    // ultimate or a new round leads back here, so auto-play is a chain and not a loop.
    if (m_autoPlay && !m_gameEnd) StartCoroutine(MakeAutoMove(), "MakeAutoMove");
}

engine::Routine GameController::MakeAutoMove() {
    if (!m_autoPlay || m_gameEnd) co_return;
    // Half a second between moves lets the player follow the bot. The board may change during it,
    // so BotMoves checks the state again.
    co_await engine::WaitForSeconds{0.5f};
    BotMoves();
}

void GameController::BotMoves() {
    const board::BoardController* boardView = m_boardController.Get();
    CombatManager* combat = m_combatManager.Get();
    if (ShowingRound() || boardView == nullptr || !boardView->CanMove() || combat == nullptr ||
        combat->IsUsingUltimate() || !m_gameResolver) {
        return;
    }
    const std::shared_ptr<Player>& player = m_gameResolver->GetTurnResolver().CurrentPlayer();
    if (player == nullptr || player->AI == nullptr) return;
    if (board::InputManager* input = m_inputManager.Get()) input->CheckPreselection();
    const std::optional<Bot::Action> action = player->AI->getAction();
    // An action without cells is treated like no action, which also makes the cells.front() calls
    // below valid.
    if (!action || action->second.empty()) {
        StopAutoPlay("the bot found no move");
        return;
    }
    const std::vector<board::Vector2Integer>& cells = action->second;
    switch (action->first) {
    case BotAction::UltimateAttack: {
        const GameAlienGroup* allies = combat->AllyAliens();
        // For an ultimate the first cell does not name a place on the board: its x is the
        // creature's index in AllAliens. A cell of (2,0) means the third ally, and an index
        // outside the row is skipped.
        const int index = cells.front().x;
        if (allies != nullptr && index >= 0 && index < static_cast<int>(allies->AllAliens().size())) {
            if (GameAlienController* alien = allies->AllAliens()[static_cast<std::size_t>(index)].Get()) {
                combat->MakeUltimateAttack(*alien, -1);
            }
        }
        // A refused ultimate raises no end, and nothing would move again.
        if (!combat->IsUsingUltimate()) StopAutoPlay("the presentation refused the bot's ultimate");
        break;
    }
    case BotAction::SpecialBomb:
        // A double tap on a plain orb starts no move, so no end would follow to plan the next one.
        // Auto-play is switched off instead.
        if (!HoldsSpecial(cells.front())) {
            StopAutoPlay("the bot's double tap has no special under it");
            break;
        }
        DoubleClickOrb(cells.front());
        break;
    case BotAction::Movement:
        if (cells.size() >= 2) SwapOrbsAlly(cells[0], cells[1]);
        break;
    }
}

bool GameController::HoldsSpecial(board::Vector2Integer cell) const {
    const board::BoardController* boardView = m_boardController.Get();
    // The bounds check must come before the lookup, since the cell indexes the board directly. A
    // cell off the board, or one with no orb, holds no special.
    if (boardView == nullptr || !board::InputManager::IsOnBoard(cell)) return false;
    const board::OrbController* orb = boardView->Board()[cell.x][cell.y].Get();
    return orb != nullptr && orb->GetOrbType() != board::OrbType::BoardOrb;
}

void GameController::StopAutoPlay(const char* reason) {
    // A bot move that starts nothing would leave the board locked for good.
    Log().Warning(std::string("GameController: ") + reason + "; auto-play is switched off");
    // The toggle also resets the button and the screen's sleep setting. It flips the wish, so it
    // may be called only while the wish is on; otherwise it would switch auto-play on again.
    if (m_autoPlayDesired) OnToggleAuto();
    // Cleared by hand because the toggle leaves it to ManageAuto, and EnableInput(true) below
    // would refuse while it is set.
    m_autoPlay = false;
    EnableInput(true);
}

// ---- End of the match ---------------------------------------------------------------------------

void GameController::ShowEndLevelPopup(bool playerWin) {
    // A cheat during the fanfare must not start a second end (and report).
    if (m_gameEnd) {
        Log().Warning("GameController: the match has already ended; a second end is ignored");
        return;
    }
    // The handle is kept because ContinueGame has to stop this routine while it waits at the
    // continue popup.
    m_endLevelRoutine = StartCoroutine(ShowEndLevelPopupAfterFanfare(playerWin), "EndLevel");
}

engine::Routine GameController::ShowEndLevelPopupAfterFanfare(bool playerWin) {
    const engine::Ref<GameController> self(*this);
    // Keeps the profile as it was before the rewards. SendAddLoots needs it to work out the match
    // result and to show the change in the end popup. With no current profile it keeps its default
    // values.
    auto profileBeforeMatch = std::make_shared<data::ProfileData>();
    if (const auto current = data::PlayerProgressController::Instance().ProfileData()) {
        profileBeforeMatch->CopyProfileData(*current);
    }
    // Set before the first wait, so a second win or loss during the fanfare is turned away by
    // ShowEndLevelPopup and input stays closed.
    m_gameEnd = true;
    EnableInput(false);
    PauseTimer(false);
    if (playerWin) {
        if (engine::GameObject* banner = m_wellDone.Get()) banner->SetActive(true);
    }
    if (engine::GameObject* settings = m_battleSettings.Get(); settings != nullptr && settings->ActiveSelf()) {
        settings->SetActive(false);
    }
    co_await engine::WaitForSeconds{Gameplay("k_fanfareAnimationDuration", 2.5f)};
    if (!self) co_return;
    if (engine::GameObject* banner = m_wellDone.Get()) banner->SetActive(false);
    // A continue is offered only after a loss, in a mode that allows it and in a scene that has
    // the popup. In the other cases the end goes straight on.
    if (ContinuePopup* popup = m_continuePopup.Get(); !playerWin && m_continueEnabled && popup != nullptr) {
        // Reset before the popup opens, since an old true would end the wait below at once, before
        // the player has chosen.
        m_giveUp = false;
        popup->ShowPopup(
            [self] {
                if (GameController* controller = self.Get()) controller->GiveUp();
            },
            [self] {
                if (GameController* controller = self.Get()) controller->ContinueGame();
            });
        // The wait ends when the player gives up or the controller is gone. Choosing to continue
        // does not complete it: ContinueGame stops the whole routine, so nothing below runs for a
        // match that goes on.
        engine::WaitUntil decided{[self] { return !self || self->m_giveUp; }};
        co_await decided;
        if (!self) co_return;
    }
    WithSounds([](shell::SoundService& sounds) { sounds.StopMusic(); });
    if (SoundFxOn()) {
        WithSounds([playerWin](shell::SoundService& sounds) {
            sounds.PlayGated(playerWin ? shell::SoundsDictionary::JINGLE_WIN : shell::SoundsDictionary::JINGLE_LOSE);
        });
    }
    OnEndLevel(playerWin, std::move(profileBeforeMatch));
}

void GameController::ContinueGame() {
    // Stops the end that is waiting at the popup; otherwise a later m_giveUp would let it report
    // the match as lost. The rules are revived next, and the presentation follows with its bars
    // brought up to date.
    StopCoroutine(m_endLevelRoutine);
    if (m_gameResolver) m_gameResolver->ContinueGame();
    if (CombatManager* combat = m_combatManager.Get()) {
        combat->ContinueGame();
        combat->SyncAllAliensEndTurn();
    }
    // Must be cleared before the lines below, as both the planning of a bot move and the opening
    // of input are refused while it is set.
    m_gameEnd = false;
    if (m_autoPlay) {
        ManageAuto();
    } else {
        EnableInput(true);
    }
}

void GameController::OnEndLevel(bool playerWin, std::shared_ptr<data::ProfileData> profileBeforeMatch) {
    // A match is reported at most once. A continue is chosen before this point is reached, so a
    // match that was continued can still report its final result.
    if (m_reported) return;
    m_reported = true;
    shell::AnalyticsHooks::Action(GetEngine(), "section.match.ends", playerWin ? "player.win" : "player.lose", "auto");
    if (m_currentGameMode == GameMode::PVP) {
        ShowEndPvp(playerWin);
        return;
    }
    SendAddLoots(playerWin, std::move(profileBeforeMatch));
}

void GameController::SendAddLoots(bool playerWin, std::shared_ptr<data::ProfileData> profileBeforeMatch) {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    if (!profileBeforeMatch || !m_gameResolver) {
        Log().Error("GameController: no profile or match to report");
        GoToMainScreen();
        return;
    }
    // The result is worked out from the profile before the match and the final state of the rules,
    // not from the current profile.
    const data::MatchResult result = modes::Helper::GetMatchResult(*profileBeforeMatch, *m_gameResolver, playerWin);

    analytics::events::karvofighters::MatchEndedEvent event;
    event.LevelResult = modes::Helper::LevelResultOf(result.StarsWon);
    event.MatchId = "0";
    // The profile only adds detail to the analytics event. If it, the clock or the level is not
    // available, those fields keep their defaults and the result is still sent.
    if (profile) {
        try {
            const std::int64_t now = data::PlayerProgressController::Instance().GetNormalizedTimestamp();
            // Unsigned: a start that lies after now (a skewed clock) is no duration.
            event.Duration = now > profile->StartMatch ? static_cast<std::uint64_t>(now - profile->StartMatch) : 0u;
        } catch (const std::exception& error) {
            Log().Warning(std::string("GameController: no clock for the match's duration: ") + error.what());
        }
        event.PlayerXp = profile->XP > 0 ? static_cast<std::uint64_t>(profile->XP) : 0u;
        try {
            const int level = data::ProfileResolver::Instance().GetPlayerLevel(*profile);
            event.PlayerLevel = level > 0 ? static_cast<std::uint64_t>(level) : 0u;
        } catch (const std::exception& error) {
            Log().Warning(std::string("GameController: no player level for the match report: ") + error.what());
        }
        if (const std::optional<data::RichLevelData>& level = profile->CurrentLevel) {
            // The level data keeps its energy cost as text: "5" becomes 5, and an absent or
            // unreadable value becomes 0.
            event.EnergySpent = UnsignedOrZero(level->lifes.value_or(std::string()));
            event.MatchLevelId = level->number.value_or(std::string());
            event.MatchNodeId = level->node.value_or(std::string());
            event.MatchWorldId = level->world.value_or(std::string());
        }
    }
    // A match away from the player's current stage counts as farming. Since LastNode answers false
    // when the stage or the profile is unknown, those cases count as farming too.
    event.Farming = !LastNode();

    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) {
        Log().Error("GameController: no command queue; the match result is not reported");
        GoToMainScreen();
        return;
    }
    const engine::Ref<GameController> self(*this);
    // The reply comes later, perhaps after the scene has gone, so the handler holds a weak handle
    // to the controller but shares ownership of the old profile, which the popup still needs.
    commands->ProfileBackendCommand(
        "AddLoots", result, json::Write(event),
        [self, playerWin, profileBeforeMatch](bool error, std::string reply, std::int64_t) {
            GameController* controller = self.Get();
            if (controller == nullptr || error) return;
            data::ProfileResolverResponse response;
            if (const json::Result read = json::Read(reply, response); !read) {
                Log().Error("GameController: the AddLoots reply is no profile reply: " + read.Message());
                controller->GoToMainScreen();
                return;
            }
            // The new profile is stored before the popup opens, so whatever reads the current
            // profile from then on sees the rewards included.
            data::PlayerProgressController::Instance().SetProfileData(
                std::make_shared<data::ProfileData>(std::move(response.profile)));
            const bool leveledUp = response.result == data::ProfileResolverResult::LEVELUP;
            data::Loot loot;
            if (response.meta) {
                if (const json::Result read = json::Read(*response.meta, loot); !read) {
                    // Loot that cannot be read is only logged. The profile has already been
                    // updated, so the popup still opens and the player can leave the battle
                    // through it.
                    Log().Warning("GameController: the AddLoots reply's loot is unreadable: " + read.Message());
                }
            }
            modes::EndLevel* endLevel = controller->m_endLevel.Get();
            if (endLevel == nullptr) {
                controller->GoToMainScreen();
                return;
            }
            // Closing the popup is the way back to the menus, so the handler is added before the
            // popup is shown.
            endLevel->OnClose.Add([self] {
                if (GameController* closing = self.Get()) closing->GoToMainScreen();
            });
            endLevel->ShowPopup(playerWin, loot, profileBeforeMatch, leveledUp, "");
        },
        backend::CommandCaller(*this));
}

bool GameController::LastNode() const {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    if (!profile || !profile->CurrentLevel) return false;
    try {
        // Compares the current stage with the played level as text: stage 12 matches "12" but not
        // "012". A level without a number gives an empty string, which matches no stage.
        return std::to_string(data::PlayerProgressController::Instance().GetCurrentStage()) ==
               profile->CurrentLevel->number.value_or(std::string());
    } catch (const std::exception& error) {
        Log().Warning(std::string("GameController: no current stage: ") + error.what());
        return false;
    }
}

void GameController::GoToMainScreen() {
    // Releases the sounds that Init cached. This and the PvP unsubscribe come before the scene
    // check, so they happen even if the scene is already being left.
    WithSounds([](shell::SoundService& sounds) { sounds.FreeGameSound(); });
    UnsubscribePvpChannel();
    // Several paths end here, so if the battle scene is no longer the active one a change has
    // already been made and no second one is requested.
    if (!shell::ManageScenes::IsSceneActived(shell::ManageScenes::k_gameScene)) return;
    shell::ManageScenes::RequestChangeScene(m_currentGameMode == GameMode::PVP ? "Battle" : "WorldMap",
                                            shell::LoadingType::Worldmap);
}

void GameController::OnBoardFailed() {
    // A battle that has ended or is being left already has its way out, so a later board failure
    // changes nothing.
    if (m_gameEnd) return;
    const std::string reason =
        m_gameResolver ? "the match was aborted: " + m_gameResolver->AbortReason() : std::string("the board failed");
    // Both flags are cleared, so ManageAuto sees neither a running auto-play nor an open wish for
    // it. The bot move that may still be waiting is stopped by name, which must match the one used
    // in ManageAuto.
    m_autoPlay = false;
    m_autoPlayDesired = false;
    StopCoroutine("MakeAutoMove");
    LeaveBattle(reason.c_str());
}

}  // namespace battle
