/*
 * Plays a battle through synthetic touches, as a small state machine that Update steps once per
 * frame. A call either delivers one queued touch, watches the issued move until the rules show it,
 * or goes through the conditions for a new move and lets QueueNextAction fill the queue. The queue
 * is drained before the issued move is looked at, and an issued move blocks the next request, so
 * at most one move is under way. Battle objects are looked up again on each call instead of being
 * kept between frames.
 */
#include "MatchPlayer.h"

#include <optional>
#include <string>
#include <vector>

#include "battle/rules/Bot.h"
#include "battle/rules/GameResolver.h"
#include "battle/view/CombatManager.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/GameController.h"
#include "battle/view/TimeController.h"
#include "board/view/BoardController.h"
#include "board/view/InputManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiGeometry.h"
#include "logging/Logger.h"
#include "modes/EndPVP.h"

namespace pvpdriver {
namespace {

// Down, Move and Up share this id, which makes them one gesture.
constexpr int k_finger = 0;

// Text for the log, such as "swipe (2,3) to (2,4)". The cells are indexed unchecked:
// QueueNextAction calls this only after it has found the list non-empty and, for a swipe, a screen
// position for both cells. For an ultimate, x of the first cell is the creature's index, not a
// column.
std::string Describe(const battle::Bot::Action& action) {
    const auto cell = [](board::Vector2Integer at) {
        return "(" + std::to_string(at.x) + "," + std::to_string(at.y) + ")";
    };
    switch (action.first) {
    case battle::BotAction::Movement: return "swipe " + cell(action.second[0]) + " to " + cell(action.second[1]);
    case battle::BotAction::SpecialBomb: return "tap on the special at " + cell(action.second[0]);
    case battle::BotAction::UltimateAttack: return "ultimate of creature " + std::to_string(action.second[0].x);
    }
    return "?";
}

}  // namespace

// Finding the object is not enough; it has to be active in the hierarchy as well.
bool MatchPlayer::ResultShown() const {
    const modes::EndPVP* result = m_engine.FindObjectOfType<modes::EndPVP>(true);
    return result != nullptr && result->GetGameObject().ActiveInHierarchy();
}

bool MatchPlayer::Update(std::chrono::steady_clock::time_point now) {
    // One event leaves per call, so a swipe takes three frames and a tap two. Nothing else is
    // examined until the queue is empty.
    if (!m_touches.empty()) {
        const TouchEvent touch = m_touches.front();
        m_touches.pop_front();
        engine::Input& input = engine::Input::Of(m_engine);
        switch (touch.kind) {
        case TouchEvent::Kind::Down: input.TouchDown(k_finger, touch.at); break;
        case TouchEvent::Kind::Move: input.TouchMove(k_finger, touch.at); break;
        case TouchEvent::Kind::Up: input.TouchUp(k_finger, touch.at); break;
        }
        return false;
    }
    // Tested ahead of the battle objects, so a shown result ends the match even when those can no
    // longer be found.
    if (ResultShown()) return true;
    battle::GameController* controller = m_engine.FindObjectOfType<battle::GameController>();
    const board::InputManager* input = m_engine.FindObjectOfType<board::InputManager>();
    const board::BoardController* boardView = m_engine.FindObjectOfType<board::BoardController>();
    if (controller == nullptr || input == nullptr || boardView == nullptr || controller->GetGameResolver() == nullptr) {
        return Waiting("the battle on screen");
    }
    if (controller->GameEnd()) return Waiting("the result screen");
    const battle::CombatManager* combat = controller->ActiveCombatManager();
    // The count doubles as the baseline for a new move: one issued at 12 snapshots is taken once
    // there are 13.
    const std::size_t snapshots = controller->GetGameResolver()->GetSnapshotManager().GameSnapshots().size();
    if (m_issued) {
        // The rules record every move they take; an ultimate records its move once its
        // cinematic has played.
        if (snapshots > m_issued->snapshots || (combat != nullptr && combat->IsUsingUltimate())) {
            m_issued.reset();
        } else if (std::chrono::duration<double>(now - m_issued->at).count() > k_takeSeconds) {
            // The time runs from when the touches were queued, so the frames that deliver them
            // count towards k_takeSeconds. The same move is not replayed: the next frame checks
            // every condition again and asks the bot afresh, which may give another action.
            m_issued.reset();
            ++m_retries;
        }
        return false;
    }
    // The turn clock first runs once the match has started; before, the board is not
    // the player's yet.
    const battle::TimeController* clock = m_engine.FindObjectOfType<battle::TimeController>(true);
    // Latched: once the clock has been seen running, a later stop does not send the player back to
    // waiting for the start.
    m_started = m_started || (clock != nullptr && clock->IsRunning());
    if (!m_started) return Waiting("the match to start");
    if (controller->ActingSide() != battle::GroupType::Ally) return Waiting("the rival's turn");
    if (!input->IsEnabled()) return Waiting("the board to take input");
    // A player waits for the board at rest: a move made while one still plays would be
    // held until it ends.
    if (boardView->Moving() || boardView->Playing()) return Waiting("the board to come to rest");
    if (!boardView->CanMove()) return Waiting("swaps to be unblocked");
    // The null test also covers QueueNextAction, which uses the active combat manager for an
    // ultimate without testing it.
    if (combat == nullptr || combat->IsUsingUltimate()) return Waiting("the ultimate to end");
    if (QueueNextAction()) {
        // Holds the count from before any touch is delivered, so whatever step the move adds is
        // seen as an increase.
        m_issued = Issued{now, snapshots};
        return Waiting("the move to be taken");
    }
    return Waiting("a move the bot can pick");
}

// Changes nothing in the battle. A missing input manager, clock or combat manager reads as "no"
// instead of failing, so a "no" there can also mean that the object is absent.
std::string MatchPlayer::DescribeBattle() const {
    battle::GameController* controller = m_engine.FindObjectOfType<battle::GameController>();
    const board::InputManager* input = m_engine.FindObjectOfType<board::InputManager>();
    const board::BoardController* boardView = m_engine.FindObjectOfType<board::BoardController>();
    const battle::TimeController* clock = m_engine.FindObjectOfType<battle::TimeController>(true);
    if (controller == nullptr || boardView == nullptr || controller->GetGameResolver() == nullptr) {
        return "no battle on screen";
    }
    const auto yes = [](bool value) { return std::string(value ? "yes" : "no"); };
    const battle::SnapshotManager& history = controller->GetGameResolver()->GetSnapshotManager();
    std::string text = "board moving " + yes(boardView->Moving()) + ", playing " + yes(boardView->Playing()) +
                       ", held moves " + std::to_string(boardView->HeldMoveCount());
    text += "; the rules: " + std::to_string(history.GameSnapshots().size()) + " steps";
    // The last snapshot is read only when there is one; an empty history reports just "0 steps".
    if (!history.GameSnapshots().empty()) {
        text += ", the last with " + std::to_string(history.GetLastGameSnapshot().boardSnapshots.size()) +
                " board steps, all played " + yes(history.allBoardSnapshotsManaged);
    }
    text += "; input " + yes(input != nullptr && input->IsEnabled());
    text += "; our turn " + yes(controller->ActingSide() == battle::GroupType::Ally);
    text += "; match ended " + yes(controller->GameEnd());
    text += "; turn clock running " + yes(clock != nullptr && clock->IsRunning());
    const battle::CombatManager* combat = controller->ActiveCombatManager();
    text += "; ultimate playing " + yes(combat != nullptr && combat->IsUsingUltimate());
    return text;
}

// Comparing with the previous reason keeps the log short: a wait of 300 frames for the same thing
// gives one line. The constant result lets Update return the call directly.
bool MatchPlayer::Waiting(std::string what) {
    if (what != m_waitingFor) {
        logging::Logger::Instance().Info("pvpdriver: waiting for " + what);
        m_waitingFor = std::move(what);
    }
    return false;
}

// Relies on Update having found the controller, its resolver and the input manager in the same
// frame. The bot is built anew each time on the resolver's current state. Touches are queued only
// once every position is known, so a failure leaves the queue empty and the move uncounted, and
// Update tries again on the next frame.
bool MatchPlayer::QueueNextAction() {
    battle::GameController* controller = m_engine.FindObjectOfType<battle::GameController>();
    const board::InputManager* input = m_engine.FindObjectOfType<board::InputManager>();
    battle::Bot bot(*controller->GetGameResolver(), battle::BotBehaviour::Behaviour2);
    const std::optional<battle::Bot::Action> action = bot.getAction();
    if (!action || action->second.empty()) return false;
    const std::vector<board::Vector2Integer>& cells = action->second;
    using Kind = TouchEvent::Kind;
    switch (action->first) {
    case battle::BotAction::Movement: {
        const std::optional<engine::Vector2> from = input->ScreenPositionOfSlot(cells[0]);
        const std::optional<engine::Vector2> to =
            cells.size() > 1 ? input->ScreenPositionOfSlot(cells[1]) : std::nullopt;
        if (!from || !to) return false;
        // The finger is lifted where the move ended: for a swipe from (2,3) to (2,4), Down is on
        // the first cell, and Move and Up are both on the second.
        m_touches = {{Kind::Down, *from}, {Kind::Move, *to}, {Kind::Up, *to}};
        break;
    }
    case battle::BotAction::SpecialBomb: {
        const std::optional<engine::Vector2> at = input->ScreenPositionOfSlot(cells[0]);
        if (!at) return false;
        m_touches = {{Kind::Down, *at}, {Kind::Up, *at}};
        break;
    }
    case battle::BotAction::UltimateAttack: {
        const battle::GameAlienGroup* allies = controller->ActiveCombatManager()->AllyAliens();
        const int index = cells[0].x;
        // With three allies, indices 0 to 2 pass. The negative case has to be ruled out before the
        // cast to an unsigned type below, where -1 would become a huge index.
        if (allies == nullptr || index < 0 || index >= static_cast<int>(allies->AllAliens().size())) return false;
        const battle::GameAlienController* ally = allies->AllAliens()[static_cast<std::size_t>(index)].Get();
        if (ally == nullptr || !ally->ButtonEvents) return false;
        // Done before the centre is measured, so that the tap is aimed at the button's up-to-date
        // layout.
        engine::Canvas::ForceUpdateCanvases(m_engine);
        const std::optional<engine::Vector2> at = engine::UiGeometry::ScreenCenter(ally->ButtonEvents->GetGameObject());
        if (!at) return false;
        m_touches = {{Kind::Down, *at}, {Kind::Up, *at}};
        break;
    }
    }
    // Counts moves queued, not moves taken: five taken moves with one retry among them make six.
    ++m_moves;
    logging::Logger::Instance().Info("pvpdriver: move " + std::to_string(m_moves) + ": " + Describe(*action));
    return true;
}

}  // namespace pvpdriver
