// The PvP half of the battle controller: the lockstep exchange with the server over
// the run's channel, the turn timer's part in it, the end of a PvP match and a channel
// lost before that end.

#include "battle/view/GameController.h"

#include <utility>

#include "backend/LoginHandler.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/GameResolver.h"
#include "battle/rules/PVPClientMessage.h"
#include "battle/rules/PVPMessage.h"
#include "battle/view/CombatManager.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/PVPCombatManager.h"
#include "battle/view/TimeController.h"
#include "battle/view/TurnManager.h"
#include "engine/Engine.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "modes/EndPVP.h"
#include "modes/MatchmakingManager.h"
#include "shell/GenericNotificationPopup.h"

namespace battle {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

// Only logs the reason. The caller has to return by itself, or the refused message would still be
// handled.
void Drop(const std::string& why) { Log().Warning("GameController: PvP message dropped: " + why); }

// A missing row counts as empty, so the target check in CheckRivalAction then refuses each index
// except -1, and SnapshotFitsRows accepts only an empty squad for it.
std::size_t RowSize(const GameAlienGroup* row) { return row != nullptr ? row->AllAliens().size() : 0; }

}  // namespace

void GameController::DeclarePvpAssetFields(shell::AssetFields& fields) {
    fields.Reference(m_endPVP);
    fields.Reference(m_connectionLostPopup);
}

// ---- The channel ----------------------------------------------------------------------------------

GameController::PvpChannelTokens::~PvpChannelTokens() { Remove(); }

// Can be called repeatedly: the tokens are cleared at the end, so a later call, such as the
// destructor's after UnsubscribePvpChannel, returns before it touches the channel.
void GameController::PvpChannelTokens::Remove() {
    if (!received.IsValid() && !closed.IsValid()) return;
    backend::WebSocketWrapper& channel = modes::MatchmakingManager::WebSocketWrapper();
    channel.OnReceived.Remove(received);
    channel.OnClosed.Remove(closed);
    received = {};
    closed = {};
}

void GameController::SubscribePvpChannel() {
    // Handlers of an earlier subscription go first; otherwise each text would reach PVPSyncMessage
    // twice and a rival's move would be queued twice.
    m_pvpChannel.Remove();
    // No move before "matchready": the server would refuse it, and the board here would
    // already have played it.
    EnableInput(false);
    // The channel does not belong to the battle and can call after the controller is gone. The
    // handlers therefore hold a Ref and test it on each call instead of capturing this.
    const engine::Ref<GameController> self(*this);
    backend::WebSocketWrapper& channel = modes::MatchmakingManager::WebSocketWrapper();
    m_pvpChannel.received = channel.OnReceived.Add([self](const std::string& text) {
        if (GameController* controller = self.Get()) controller->PVPSyncMessage(text);
    });
    m_pvpChannel.closed = channel.OnClosed.Add([self](int code, const std::string& reason) {
        GameController* controller = self.Get();
        if (controller == nullptr) return;
        // A lobby that connects again has replaced the connection; nothing was lost.
        if (modes::MatchmakingManager::WebSocketWrapper().ClosingReplacedConnection()) return;
        Log().Warning("GameController: the PvP channel closed (" + std::to_string(code) + " " + reason + ")");
        controller->OnPvpChannelClosed();
    });
}

void GameController::UnsubscribePvpChannel() { m_pvpChannel.Remove(); }

// Ends the holding phase that PVPSyncMessage keeps up while m_pvpInitDone is false, then feeds it
// the held texts in the order of arrival. A second call does nothing, so the OnPlayerWin handler
// is added once.
void GameController::FinishPvpInit() {
    if (m_pvpInitDone) return;
    // Has to be set before the held texts are replayed, or PVPSyncMessage would put each of them
    // straight back into m_earlyPvpMessages.
    m_pvpInitDone = true;
    // A replay that decided the match changes no turn, and its board may never come
    // to rest: nothing else would release the held message, and the server's end
    // would wait in the queue for good.
    if (CombatManager* combat = m_combatManager.Get()) {
        const engine::Ref<GameController> decided(*this);
        combat->OnPlayerWin.Add([decided](bool) {
            GameController* controller = decided.Get();
            if (controller == nullptr) return;
            // From here on QueueRuns answers true even with the clock stopped, so a "matchended"
            // that arrives later starts at once. One that is already waiting is reached through
            // the ConsumeNextMessage call below.
            controller->m_pvpDecided = true;
            controller->m_lastPVPMessage.reset();
            controller->ConsumeNextMessage();
        });
    }
    // A handler may leave the battle; the held texts are taken first.
    std::vector<std::string> early = std::move(m_earlyPvpMessages);
    m_earlyPvpMessages.clear();
    const engine::Ref<GameController> self(*this);
    for (const std::string& text : early) {
        // Tested before each text, because handling the previous one may have ended this
        // controller and PVPSyncMessage uses its members.
        if (!self) return;
        PVPSyncMessage(text);
    }
}

// Compares the message's player with the e-mail of the login. Without a login or with an empty
// e-mail the answer is false, so such messages are treated as the rival's.
bool GameController::IsOwn(const PVPMessage& message) const {
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    return login != nullptr && login->Email && !login->Email->empty() && message.currentPlayer == *login->Email;
}

// Both squads must be present and match the rows exactly in number: with three enemies on screen,
// a snapshot holding two or four for player 2 is refused. Player 1 is compared with the ally row
// and player 2 with the enemy row.
bool GameController::SnapshotFitsRows(const GameSnapshot& snapshot) const {
    const CombatManager* combat = m_combatManager.Get();
    if (combat == nullptr) return false;
    const CombatSnapshot& squads = snapshot.combatSnapshot;
    return squads.player1Aliens && squads.player2Aliens &&
           squads.player1Aliens->gameAliens.size() == RowSize(combat->AllyAliens()) &&
           squads.player2Aliens->gameAliens.size() == RowSize(combat->EnemyAliens());
}

// Returns the reason for a refusal, or nullopt when the action can be replayed. The sides are
// mirrored: the rival's own creatures stand in the enemy row here, and the creatures the rival
// aims at stand in the ally row.
std::optional<std::string> GameController::CheckRivalAction(const PVPMessage& message) const {
    if (!message.action) return "no action";
    const CombatManager* combat = m_combatManager.Get();
    if (combat == nullptr) return "no combat presentation";
    const PVPClientMessage& action = *message.action;
    // ConsumeMessage picks the replay by the message's status but takes the details from the
    // action, so the two must name the same thing.
    if (action.action != message.status) return "its action is \"" + action.action + "\"";
    if (std::optional<std::string> refused = action.Check(RowSize(combat->EnemyAliens()))) return refused;
    // The mover's target is one of ours.
    const std::size_t targets = RowSize(combat->AllyAliens());
    // -1 passes without a range check. With three allies 0 to 2 pass, while 3 and -2 are refused.
    // The sign is tested before the cast, which would turn a negative number into a huge one.
    if (action.focused != -1 && (action.focused < 0 || static_cast<std::size_t>(action.focused) >= targets)) {
        return "the target " + std::to_string(action.focused) + " is outside the row";
    }
    return std::nullopt;
}

// ---- Receiving ------------------------------------------------------------------------------------

void GameController::PVPSyncMessage(const std::string& message) {
    if (!m_pvpInitDone) {
        m_earlyPvpMessages.push_back(message);
        return;
    }
    auto read = std::make_shared<PVPMessage>();
    if (const json::Result parsed = json::Read(message, *read); !parsed) {
        Drop("unreadable: " + parsed.Message());
        return;
    }
    const bool own = IsOwn(*read);
    const std::string& status = read->status;
    // Own moves and ultimates skip this check because ConsumeMessage does not replay them; they
    // only confirm what was already played here.
    if (!own && (status == "move" || status == "ultimate")) {
        if (std::optional<std::string> refused = CheckRivalAction(*read)) {
            Drop("the rival's \"" + status + "\": " + *refused);
            return;
        }
    }
    // These go past the queue. The queue moves on only while the clock runs or the match is
    // decided, yet ResumeTimer needs the own confirmation before it starts the clock, and
    // "startnewturn" is what restarts a held one. Queued, they would wait for something that waits
    // for them. The rival's moves and ultimates and the end of the match do queue, so that they
    // play one after another.
    if ((own && status != "matchended") || status == "matchready" || status == "startnewturn" ||
        status == "timeout") {
        StartCoroutine(ConsumeMessage(std::move(read)), "ConsumeMessage");
        return;
    }
    // Noted on arrival rather than on handling: if the channel closes while this message is still
    // queued, OnPvpChannelClosed must not take that for a lost connection.
    if (status == "matchended") m_matchEndedArrived = true;
    m_pvpMessagesQueue.push_back(std::move(read));
    // Starts the front of the queue, which can be an older message than the one just added.
    if (QueueRuns()) ConsumeNextMessage();
}

// A scene without a timer counts as running, so that its queue does not stall.
bool GameController::QueueRuns() const {
    const TimeController* timer = m_timeController.Get();
    return timer == nullptr || timer->IsRunning() || m_pvpDecided;
}

// Starts at most one message. The following one is normally fetched by ResumeTimer once the replay
// of this one has ended, which keeps replays from overlapping.
void GameController::ConsumeNextMessage() {
    if (m_pvpMessagesQueue.empty() || m_pvpResynchronising) return;
    std::shared_ptr<PVPMessage> next = std::move(m_pvpMessagesQueue.front());
    m_pvpMessagesQueue.pop_front();
    StartCoroutine(ConsumeMessage(std::move(next)), "ConsumeMessage");
}

// Handles one message according to its status. The shared pointer is taken by value, so the
// message lives as long as the routine does, even when m_lastPVPMessage is reset or replaced while
// it waits. After each wait the controller itself may be gone and is tested first.
engine::Routine GameController::ConsumeMessage(std::shared_ptr<PVPMessage> pMessage) {
    const engine::Ref<GameController> self(*this);
    // ResumeTimer waits for this pointer. For an own move or ultimate, storing it is the whole
    // handling: it is the server's confirmation that lets the clock run again.
    m_lastPVPMessage = pMessage;
    const PVPMessage& message = *pMessage;
    const bool own = IsOwn(message);
    board::BoardController* boardView = m_boardController.Get();
    CombatManager* combat = m_combatManager.Get();
    TurnManager* turns = m_turnManager.Get();

    if (message.status == "move") {
        if (own || !message.action || boardView == nullptr) co_return;
        const PVPClientMessage& action = *message.action;
        if (action.IsDoubleTap()) {
            boardView->CheckSpecialDoubleClick(*action.orb1, action.focused);
        } else {
            boardView->SwapOrbs(*action.orb1, *action.orb2, action.focused);
        }
    } else if (message.status == "ultimate") {
        if (own || !message.action || combat == nullptr) co_return;
        const GameAlienGroup* enemies = combat->EnemyAliens();
        // A negative position becomes a huge number in this cast and fails the size test below, so
        // it ends as a dropped message rather than a read outside the row.
        const auto position = static_cast<std::size_t>(message.action->alienPosition);
        GameAlienController* alien =
            enemies != nullptr && position < enemies->AllAliens().size() ? enemies->AllAliens()[position].Get() : nullptr;
        if (alien == nullptr) {
            Drop("the rival's ultimate names no creature on screen");
            co_return;
        }
        UseAlienUltimate(*alien, message.action->focused);
    } else if (message.status == "matchended") {
        // The server has closed the match, so the repeated "turnfinished" has no answer left to
        // wait for.
        CancelInvoke(k_turnFinishedTimer);
        if (m_gameEnd) co_return;
        if (TimeController* timer = m_timeController.Get()) timer->EnableTimer(false);
        // The player named in "matchended" is the winner, so an own message shows the win and any
        // other the defeat.
        m_endLevelRoutine = StartCoroutine(ShowEndLevelPopupAfterFanfare(own), "EndLevel");
    } else if (message.status == "timeout") {
        // The local rules time out only once the clock runs, that is, when no move is holding it
        // any more. Input stays off meanwhile so that no new move slips in before the turn ends.
        m_pvpTimeout = true;
        EnableInput(false);
        engine::WaitUntil running{[self] {
            // A vanished controller ends the wait too; the test after it then leaves the routine.
            if (!self) return true;
            const TimeController* timer = self->m_timeController.Get();
            return timer == nullptr || timer->IsRunning();
        }};
        co_await running;
        if (!self) co_return;
        m_pvpTimeout = false;
        if (m_gameEnd || !m_gameResolver) co_return;
        m_gameResolver->TimeOut();
        const TurnSnapshot turn = m_gameResolver->GetTurnResolver().TurnSnapshot();
        // The last snapshot must carry the timed-out turn as well, because it is what
        // "startnewturn" compares with the server's.
        m_gameResolver->GetSnapshotManager().GetLastGameSnapshot().turnSnapshot = turn;
        if (TurnManager* shown = m_turnManager.Get()) shown->SetNewTurnSnapshot(turn);
        // Sends at once and then every 3 seconds until "startnewturn", "matchready", "matchended"
        // or a lost channel cancels the timer by its name.
        InvokeRepeating(k_turnFinishedTimer, 0.f, k_turnFinishedPeriod, [self] {
            if (GameController* controller = self.Get()) controller->PVPTurnFinished();
        });
    } else if (message.status == "startnewturn") {
        CancelInvoke(k_turnFinishedTimer);
        m_pvpTimeout = false;
        if (!m_gameResolver) co_return;
        const GameSnapshot& local = m_gameResolver->GetSnapshotManager().GetLastGameSnapshot();
        // A message without a snapshot counts as agreement. The reverse matters below: while
        // resynchronise is true a snapshot is present and can be dereferenced.
        const bool agrees = !message.gameSnapshot || message.gameSnapshot->Compare(local);
        bool resynchronise = !agrees;
        if (resynchronise && !SnapshotFitsRows(*message.gameSnapshot)) {
            Log().Warning("GameController: the server's snapshot does not fit the rows on screen; "
                          "the turn goes on with the local state");
            resynchronise = false;
        }
        if (!resynchronise) {
            if (turns != nullptr) turns->ChangeTurn();
        } else {
            Log().Warning("GameController: the server's snapshot differs from the local one at the new turn; "
                          "the match goes on from the server's");
            if (engine::GameObject* notice = m_resyncPopup.Get()) notice->SetActive(true);
            // Set before the wait for the next frame, since messages can arrive during it.
            // ConsumeNextMessage leaves them queued until the flag is cleared.
            m_pvpResynchronising = true;
            co_await engine::NextFrame{};
            if (!self) co_return;
            // Loads a copy, so that the battle going on from it does not change the snapshot
            // inside the message.
            if (!LoadSnapshot(std::make_shared<GameSnapshot>(*message.gameSnapshot))) {
                Log().Warning("GameController: the turn goes on with the local state");
                // The turn manager is looked up again because the pointer taken at the start of
                // the routine may be stale after the wait. Only a refused load needs this change
                // of turn, on the local state.
                if (TurnManager* shown = m_turnManager.Get()) shown->ChangeTurn();
            }
            m_pvpResynchronising = false;
            if (engine::GameObject* notice = m_resyncPopup.Get()) notice->SetActive(false);
        }
        if (TimeController* timer = m_timeController.Get()) {
            timer->ResetTimer();
            // The new turn's clock runs from its start, whatever held it: a local move the
            // server did not take, or one a repair has just dropped, is never confirmed.
            if (!m_connectionLost) timer->RunTimer();
        }
        m_clientTimeout = false;
        m_lastPVPMessage.reset();
        // Read after the change of turn or the load, so that it records the turn the server has
        // started even when the state has just been replaced.
        if (m_gameResolver) m_pvpStartedTurn = m_gameResolver->GetTurnResolver().TurnSnapshot().turn;
        const CombatManager* shownCombat = m_combatManager.Get();
        const GameAlienGroup* enemies = shownCombat != nullptr ? shownCombat->EnemyAliens() : nullptr;
        // Input returns only for the player's own turn, and not while the whole enemy row is dead,
        // when there is nothing left to attack. A missing row does not block it.
        if (ActingSide() == GroupType::Ally && !(enemies != nullptr && enemies->IsAllGroupDead())) EnableInput(true);
        // What queued up behind the repair is replayed on the server's state.
        if (resynchronise && QueueRuns()) ConsumeNextMessage();
    } else if (message.status == "matchready") {
        // The first turn starts here: the clock is filled and enabled, the turn panel gets the
        // current turn before it is told to change, and the input that SubscribePvpChannel
        // switched off comes back if the player begins.
        CancelInvoke(k_turnFinishedTimer);
        if (TimeController* timer = m_timeController.Get()) {
            timer->ResetTimer();
            timer->EnableTimer(true);
        }
        m_clientTimeout = false;
        if (m_gameResolver) m_pvpStartedTurn = m_gameResolver->GetTurnResolver().TurnSnapshot().turn;
        if (turns != nullptr && m_gameResolver) {
            turns->SetNewTurnSnapshot(m_gameResolver->GetTurnResolver().TurnSnapshot());
            turns->ChangeTurn();
            turns->ResetSemaphores();
        }
        if (ActingSide() == GroupType::Ally) EnableInput(true);
    }
}

// Sends a single message; the repetition comes from the timer named k_turnFinishedTimer that the
// callers set up.
void GameController::PVPTurnFinished() {
    SendClientMessage("turnfinished", json::Write(PVPClientMessage::TurnFinished()));
}

// Started by TurnChanged after a move. It waits until the server's message for the move is here
// and its presentation has ended, in whichever order the two come, then reports a finished turn,
// starts the next queued message and finally lets the clock run.
engine::Routine GameController::ResumeTimer() {
    const engine::Ref<GameController> self(*this);
    engine::WaitUntil held{[self] {
        if (!self) return true;
        // Playing, not Moving: a double tap plays its steps without the board counting as
        // moving, and an ultimate plays with the board still; confirmed meanwhile, either
        // would run the clock and start the next move behind it.
        return self->m_lastPVPMessage != nullptr && !self->ReplayPlaying();
    }};
    co_await held;
    if (!self) co_return;
    // Taken out of the member, so that one message releases the clock once and the test after
    // ConsumeNextMessage sees only a message started there.
    const std::shared_ptr<PVPMessage> message = std::move(m_lastPVPMessage);
    m_lastPVPMessage.reset();
    // A time-out's turn end is its own handler's: it tells the server once the local
    // rules have timed out too, so that the new turn never comes before that.
    const bool turnChanged = message->gameSnapshot && message->gameSnapshot->turnSnapshot.turnChanged;
    if (turnChanged && message->status == "move") {
        if (message->gameSnapshot && m_gameResolver &&
            !message->gameSnapshot->Compare(m_gameResolver->GetSnapshotManager().GetLastGameSnapshot())) {
            // A difference is only logged at this point. The state is repaired when "startnewturn"
            // brings the server's snapshot.
            Log().Warning("GameController: the server's snapshot differs from the local one at the turn's end");
        }
        if (!m_connectionLost) {
            InvokeRepeating(k_turnFinishedTimer, 0.f, k_turnFinishedPeriod, [self] {
                if (GameController* controller = self.Get()) controller->PVPTurnFinished();
            });
        }
    }
    // Comes before the clock is started, because a replay begun here has to hold it; the test
    // below looks at what this call has set in motion.
    ConsumeNextMessage();
    // OnPvpChannelClosed has paused the timer for good, and this routine may have been waiting
    // since before that.
    if (m_connectionLost) co_return;
    // A queued rival move just started holds the clock as it would have, had it come
    // with the board at rest: the resumption after its replay runs it.
    if (m_lastPVPMessage != nullptr && ReplayPlaying()) co_return;
    if (TimeController* timer = m_timeController.Get()) timer->RunTimer();
}

// A missing board or combat presentation counts as idle, so that ResumeTimer does not wait for it
// forever.
bool GameController::ReplayPlaying() const {
    const board::BoardController* boardView = m_boardController.Get();
    const CombatManager* combat = m_combatManager.Get();
    return (boardView != nullptr && boardView->Playing()) || (combat != nullptr && combat->IsUsingUltimate());
}

// ---- The turn's handlers ------------------------------------------------------------------------------

void GameController::TurnChanged(GroupType groupTurn, std::int32_t turn, bool) {
    // After the end no new ResumeTimer is started, which would set the clock going behind the
    // result screen.
    if (m_currentGameMode != GameMode::PVP || m_gameEnd) return;
    if (PVPCombatManager* pvp = m_pVPCombatManager.Get()) pvp->SetAlienTurn(groupTurn, turn);
    StartCoroutine(ResumeTimer(), "ResumeTimer");
}

void GameController::TurnChangedSemaforo(GroupType groupTurn, std::int32_t turn, std::int32_t remainingSwaps,
                                         bool turnChanged) {
    if (m_currentGameMode != GameMode::PVP || m_gameEnd) return;
    if (TurnManager* turns = m_turnManager.Get()) turns->SetTurnMovement(groupTurn, turn, remainingSwaps, turnChanged);
}

void GameController::ChangeTurn() {
    if (m_currentGameMode != GameMode::PVP || !m_gameResolver) return;
    TurnManager* turns = m_turnManager.Get();
    if (turns == nullptr) return;
    // The panel needs the new turn before ChangeTurn, which otherwise would work from the previous
    // snapshot.
    turns->SetNewTurnSnapshot(m_gameResolver->GetTurnResolver().TurnSnapshot());
    turns->ChangeTurn();
}

// The local clock has run out. This only marks the fact and blocks the board; the rules end the
// turn when the server's "timeout" is handled in ConsumeMessage.
void GameController::TimeOut() {
    if (m_currentGameMode != GameMode::PVP) return;
    m_clientTimeout = true;
    ShowPanelOverBoard(true);
    EnableInput(false);
}

void GameController::OnApplicationPause(bool paused) {
    timeBarReSyncTime = GetEngine().Clock().UtcNow();
    hasToReSyncTimeBar = paused;
}

// Takes the time spent away off the turn bar. Outside PvP, without a timer or without a pause
// before it, the debt is simply cancelled.
void GameController::OnApplicationFocus(bool focused) {
    if (!focused) return;
    TimeController* timer = m_timeController.Get();
    if (!hasToReSyncTimeBar || m_currentGameMode != GameMode::PVP || timer == nullptr) {
        hasToReSyncTimeBar = false;
        return;
    }
    const float away =
        std::chrono::duration<float>(GetEngine().Clock().UtcNow() - timeBarReSyncTime).count();
    // The bar's full time is the tables' seconds per turn.
    const float perTurn = timer->MaxTimer();
    // Guards the division below against a turn length of zero.
    if (perTurn <= 0.f) return;
    // Whole turns spent away have been decided by the server; only the rest is owed.
    const float rest = away - perTurn * static_cast<float>(static_cast<int>(away / perTurn));
    // With 20 seconds per turn and 50 away, two whole turns are cut off and 10 seconds are owed:
    // 15 left become 5. With 8 left the result would be negative, so the bar is not touched and
    // the correction stays owed.
    if (timer->TimeLeft - rest > 0.f) {
        timer->TimeLeft -= rest;
        hasToReSyncTimeBar = false;
    }
}

// ---- The end ------------------------------------------------------------------------------------------

void GameController::ShowEndPvp(bool playerWin) {
    // Without a result screen nothing could be closed to leave the battle, so the controller goes
    // to the main screen directly.
    modes::EndPVP* endPvp = m_endPVP.Get();
    if (endPvp == nullptr) {
        Log().Error("GameController: the scene has no PvP result screen");
        GoToMainScreen();
        return;
    }
    const engine::Ref<GameController> self(*this);
    // Added before the popup is shown, so that no close can be missed.
    endPvp->OnClose.Add([self] {
        if (GameController* controller = self.Get()) controller->GoToMainScreen();
    });
    endPvp->ShowPopup(playerWin);
}

void GameController::OnPvpChannelClosed() {
    // A close after "matchended" has arrived is the normal end of the channel. The other
    // conditions make the notice appear at most once and not over a match that is already over.
    if (m_currentGameMode != GameMode::PVP || m_matchEndedArrived || m_connectionLost || m_gameEnd) return;
    m_connectionLost = true;
    // Turns away what may still come: TurnChanged and a waiting "timeout" stop on this flag, while
    // m_connectionLost keeps ResumeTimer from starting the clock or the "turnfinished" timer.
    m_gameEnd = true;
    CancelInvoke(k_turnFinishedTimer);
    if (TimeController* timer = m_timeController.Get()) timer->PauseTimer(true);
    m_autoPlay = false;
    // Clearing m_autoPlay does not end a move that auto-play is already preparing, so its routine
    // is stopped as well.
    StopCoroutine("MakeAutoMove");
    EnableInput(false);
    shell::GenericNotificationPopup* notice = m_connectionLostPopup.Get();
    if (notice == nullptr) {
        Log().Error("GameController: the scene has no connection-lost notice; leaving the battle");
        GoToMainScreen();
        return;
    }
    const engine::Ref<GameController> self(*this);
    // The notice can outlast the controller, so its button goes through a Ref and does nothing if
    // the battle has already gone.
    notice->ShowGenericNotification(k_connectionLostText, k_connectionLostTitle, k_connectionLostButton,
                                    [self] {
                                        if (GameController* controller = self.Get()) controller->GoToMainScreen();
                                    },
                                    "", nullptr);
}

}  // namespace battle
