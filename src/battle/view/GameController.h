#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/GameMode.h"
#include "battle/rules/GroupType.h"
#include "battle/rules/TurnSnapshot.h"
#include "battle/view/SnapshotLoader.h"
#include "board/rules/Vector2Integer.h"
#include "board/view/BoardController.h"
#include "board/view/InputManager.h"
#include "engine/Event.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/ui/Label.h"
#include "shell/BaseComponent.h"

namespace data {
struct ProfileData;
}
namespace modes {
class EndLevel;
class EndPVP;
}
namespace shell {
class GenericNotificationPopup;
}

namespace battle {

using SnapshotLoaderController = SnapshotLoader::Controller;

class AlienTooltipController;
class Bot;
class CombatManager;
class ContinuePopup;
class EnemyAI;
class GameAlienController;
class GameResolver;
class PVECombatManager;
class PVPCombatManager;
struct PVPMessage;
class RewardManager;
class SnapshotLoader;
class TimeController;
class TurnManager;

// The battle controller of normal levels and PvP matches: builds the rules
// side of the match from the match description, wires every presentation
// component of the scene to it, keeps board input on only while the player
// may act, drives a move from its end to the next turn, plays moves itself
// while auto-play is on, and reports the end of the match. The rules decide
// everything; this class only starts the presentation and waits for it.
class GameController : public shell::BaseComponent, public SnapshotLoaderController {
public:
    GameController();
    ~GameController() override;

    // ---- Scene references --------------------------------------------------------------------
    engine::Ref<TimeController> m_timeController;
    engine::Ref<board::BoardController> m_boardController;
    // The PvE and the PvP combat presentation; Init removes the one the mode
    // does not use.
    engine::Ref<PVECombatManager> m_pVECombatManager;
    engine::Ref<PVPCombatManager> m_pVPCombatManager;
    engine::Ref<TurnManager> m_turnManager;
    engine::Ref<RewardManager> m_rewardManager;
    engine::Ref<board::InputManager> m_inputManager;
    engine::Ref<AlienTooltipController> m_alienTooltip;
    // The creature of both sides.
    std::shared_ptr<const engine::ObjectTemplate> m_alienTemplate;
    engine::Ref<modes::EndLevel> m_endLevel;
    engine::Ref<modes::EndPVP> m_endPVP;
    // The notice of a PvP channel lost before the end of the match.
    engine::Ref<shell::GenericNotificationPopup> m_connectionLostPopup;
    // Built only with the developer tools.
    engine::Ref<SnapshotLoader> m_snapshotLoader;
    // Admin only: win and lose buttons, the snapshot panel's button, the
    // frame and move counters.
    engine::Ref<engine::GameObject> m_cheatWin;
    engine::Ref<engine::GameObject> m_cheatLose;
    engine::Ref<engine::GameObject> m_snapshot;
    engine::Ref<engine::GameObject> m_fps;
    engine::Ref<engine::GameObject> m_moves;
    // Child 0: the marker shown while auto-play is wanted; child 1 holds the
    // button picture.
    engine::Ref<engine::GameObject> m_auto;
    engine::Ref<engine::GameObject> m_battleSettings;
    engine::Ref<engine::Label> txtMoves;
    engine::Ref<engine::GameObject> m_wellDone;
    engine::Ref<ContinuePopup> m_continuePopup;
    std::shared_ptr<engine::Sprite> m_playSprite;
    std::shared_ptr<engine::Sprite> m_pauseSprite;
    // The PvP banner naming both players (its first label) and the
    // resynchronisation notice.
    engine::Ref<engine::GameObject> m_versus;
    engine::Ref<engine::GameObject> m_resyncPopup;

    // ---- Set by the tutorial -------------------------------------------------------------------
    // The move handlers leave input off.
    bool isInTutorial = false;
    // The PvE enemy phase waits while set.
    bool waitingTutorial = false;

    // Builds and wires the match; once per scene load. A missing or refused
    // match description leaves the scene ("WorldMap", "Battle" after a PvP
    // start) with a log line.
    virtual engine::Routine Init();
    // Admin win and lose: the PvE presentation's OnPlayerWin; nothing in PvP.
    virtual void OnCheat();
    void OnCheatLose();
    void ShowCheats();

    GameResolver* GetGameResolver() override { return m_gameResolver.get(); }
    modes::EndLevel* GetEndLevelPopup() const;

    // ---- During the match --------------------------------------------------------------------------
    void EnableInput(bool pEnable) override;
    void SwapOrbsAlly(board::Vector2Integer orb1Position, board::Vector2Integer orb2Position);
    void DoubleClickOrb(board::Vector2Integer orb1Position);
    void UseAlienUltimate(GameAlienController& alien, int mFocused);
    void ValidSwap();
    void OrbsDeactivated(const std::vector<board::OrbController*>& orbs, int index);
    void SwapMovementEnd(bool specialInActualTurn);
    void AllyStartAttack();
    void OrbsAbsorbed();
    void OnAttackEnd();
    void EndUseAlienUltimate();
    void HighlightOrbStart(board::Vector2Integer cell);
    void HighlightOrbEnd();
    void SuggestMatch();
    void ManageAuto();
    void OnToggleAuto();
    bool Player1CanMove() const;
    void BotMoves();
    // The side the turn panel shows as acting.
    GroupType ActingSide() const;
    void PVEAlienStartAttacking();
    void PVEAlienStopAttacking();
    void EnemyAlienDied(GameAlienController& alien);

    // ---- The PvP exchange's handlers, subscribed by Init ----------------------------------------
    void TurnChanged(GroupType groupTurn, std::int32_t turn, bool turnChanged);
    void TurnChangedSemaforo(GroupType groupTurn, std::int32_t turn, std::int32_t remainingSwaps, bool turnChanged);
    void ChangeTurn();
    void TimeOut();

    // ---- The PvP exchange ----------------------------------------------------------------------------
    // One text of the channel. Read and checked first: a message that cannot be read,
    // or a rival's move or snapshot that cannot stand on this battle, is logged and
    // dropped. Until Init has ended, texts are held and handled in order afterwards.
    void PVPSyncMessage(const std::string& message);
    engine::Routine ConsumeMessage(std::shared_ptr<PVPMessage> pMessage);
    void ConsumeNextMessage();
    void PVPTurnFinished();
    engine::Routine ResumeTimer();
    // The channel ended before the match did: the battle stops and the notice leads
    // back to the lobby.
    void OnPvpChannelClosed();
    static constexpr const char* k_turnFinishedTimer = "PVPTurnFinished";
    static constexpr float k_turnFinishedPeriod = 3.f;
    static constexpr const char* k_connectionLostText = "#pvp_connection_lost";
    static constexpr const char* k_connectionLostTitle = "#pvp_connection_lost_title";
    static constexpr const char* k_connectionLostButton = "#generic_ok";
    const PVPMessage* LastPVPMessage() const { return m_lastPVPMessage.get(); }
    std::size_t QueuedPVPMessages() const { return m_pvpMessagesQueue.size(); }
    bool ConnectionLost() const { return m_connectionLost; }
    bool HasToReSyncTimeBar() const { return hasToReSyncTimeBar; }

    // ---- The snapshot panel ------------------------------------------------------------------------
    bool LoadSnapshot(std::shared_ptr<GameSnapshot> snapshot) override;
    void PauseTurnTimer(bool pause) override;

    // ---- End of the match ----------------------------------------------------------------------------
    void ShowEndLevelPopup(bool playerWin);
    engine::Routine ShowEndLevelPopupAfterFanfare(bool playerWin);
    void GiveUp() { m_giveUp = true; }
    void ContinueGame();
    void GoToMainScreen();
    bool LastNode() const;
    // The rules could not go on with the board: the match ends undecided.
    void OnBoardFailed();

    // ---- State, read by the tests and the subclasses ------------------------------------------------
    bool GameEnd() const { return m_gameEnd; }
    bool AutoPlay() const { return m_autoPlay; }
    bool AutoPlayDesired() const { return m_autoPlayDesired; }
    bool ContinueEnabled() const { return m_continueEnabled; }
    bool ClientTimeout() const { return m_clientTimeout; }
    bool PvpTimeout() const { return m_pvpTimeout; }
    void SetClientTimeout(bool timeout) { m_clientTimeout = timeout; }
    void SetPvpTimeout(bool timeout) { m_pvpTimeout = timeout; }
    // The PvE round banner is up (set by OnEndRound, cleared by OnNextRound).
    bool ShowingRound() const;
    bool SnapshotPanelShown() const;
    GameMode CurrentGameMode() const { return m_currentGameMode; }
    CombatManager* ActiveCombatManager() const;
    std::int32_t Moves() const { return moves; }
    std::int32_t Bombs() const { return bombs; }
    std::int32_t Specials() const { return specials; }
    // The client messages sent on the PvP channel, as JSON text, in order.
    const std::vector<std::string>& SentMessages() const { return m_sentMessages; }
    // Whether the screen is kept from sleeping for auto-play.
    bool KeepingScreenAwake() const { return m_keepScreenAwake; }

protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    // PvP: listens to the channel from Init on; FinishPvpInit handles what came meanwhile.
    void DeclarePvpAssetFields(shell::AssetFields& fields);
    void SubscribePvpChannel();
    void FinishPvpInit();
    void UnsubscribePvpChannel();
    void ShowEndPvp(bool playerWin);
    // Whether the rows on screen can take the snapshot's squads.
    bool SnapshotFitsRows(const GameSnapshot& snapshot) const;
    // Whether a queued message may be handled now: the turn timer runs, or the rules
    // have already decided the match.
    bool QueueRuns() const;
    // Whether a move is still being shown: the board plays a swap or a double tap, or a
    // creature plays its ultimate.
    bool ReplayPlaying() const;
    std::optional<std::string> CheckRivalAction(const PVPMessage& message) const;
    bool IsOwn(const PVPMessage& message) const;
    engine::Routine ReleaseUnusedAssets();
    void DeclareAssetFields(shell::AssetFields& fields) override;
    virtual void OnEndLevel(bool playerWin, std::shared_ptr<data::ProfileData> profileBeforeMatch);

    void ShowPanelOverBoard(bool panel);
    void PauseTimer(bool pForce);
    void RewriteMoves();
    void SendMove(board::Vector2Integer orb1, board::Vector2Integer orb2);
    void SendClientMessage(const std::string& action, const std::string& json);
    void LeaveBattle(const char* reason);
    engine::Routine WaitEndAttack();
    engine::Routine MakeAutoMove();
    void SetKeepScreenAwake(bool awake);
    bool HoldsSpecial(board::Vector2Integer cell) const;
    void StopAutoPlay(const char* reason);
    void SendAddLoots(bool playerWin, std::shared_ptr<data::ProfileData> profileBeforeMatch);

    bool m_gameEnd = false;
    bool m_pvpTimeout = false;
    // PvP: the turn the server has started ("matchready", "startnewturn"); the rules
    // can be a turn ahead of it once a move has ended the turn here.
    std::int32_t m_pvpStartedTurn = 0;
    bool m_clientTimeout = false;
    bool m_autoPlay = false;
    bool m_autoPlayDesired = false;
    bool m_giveUp = false;
    bool m_continueEnabled = true;
    bool m_keepScreenAwake = false;
    // One end, one report: set once OnEndLevel has run.
    bool m_reported = false;
    std::int32_t m_currenMissionLevel = 0;
    GameMode m_currentGameMode = GameMode::PVE;
    engine::Ref<CombatManager> m_combatManager;
    engine::RoutineHandle m_endLevelRoutine;
    std::unique_ptr<GameResolver> m_gameResolver;
    std::unique_ptr<Bot> m_autoAI;
    // The picker's view of the combat presentation, then the picker over it.
    struct PickerParts;
    std::unique_ptr<PickerParts> m_pickerParts;
    std::unique_ptr<EnemyAI> m_enemyAI;
    std::int32_t moves = 0;
    std::int32_t bombs = 0;
    std::int32_t specials = 0;
    std::vector<std::string> m_sentMessages;

    // ---- The PvP exchange's state ----------------------------------------------------------------------
    // The channel's handlers; removed when the battle leaves or goes.
    struct PvpChannelTokens {
        engine::EventToken received;
        engine::EventToken closed;
        PvpChannelTokens() = default;
        PvpChannelTokens(const PvpChannelTokens&) = delete;
        PvpChannelTokens& operator=(const PvpChannelTokens&) = delete;
        ~PvpChannelTokens();
        void Remove();
    };
    PvpChannelTokens m_pvpChannel;
    std::shared_ptr<PVPMessage> m_lastPVPMessage;
    std::deque<std::shared_ptr<PVPMessage>> m_pvpMessagesQueue;
    // Texts that came before Init ended.
    std::vector<std::string> m_earlyPvpMessages;
    bool m_pvpInitDone = false;
    // "matchended" has arrived (queued or handled).
    bool m_matchEndedArrived = false;
    bool m_connectionLost = false;
    // The rules decided the match here; the server's end is handled as soon as it comes.
    bool m_pvpDecided = false;
    // A "startnewturn" is about to replace the state by the server's: queued moves
    // belong to the new turn and wait for it, or the load would cut their replay off.
    bool m_pvpResynchronising = false;
    // The wall-clock time of the last pause notice, and whether the bar still owes
    // the correction for the time away.
    std::chrono::system_clock::time_point timeBarReSyncTime{};
    bool hasToReSyncTimeBar = false;
};

}  // namespace battle
