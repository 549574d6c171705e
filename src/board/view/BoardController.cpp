/*
 * Shows on screen the moves that BoardResolver has already worked out. The resolver records a move
 * as a list of BoardSnapshot steps, and managedBoardMovements is the index of the step being
 * shown. A step runs through SelectBeforeDeactivate, DeactivateMatchOrbs and FellOrbs; the arrival
 * of a refill orb then calls CheckMatchesAfterMatch, which starts the next step or ends the move.
 * m_playing marks a move in progress, and moves sent meanwhile wait in m_heldMoves until MoveEnded
 * plays them. Init must run first, since it supplies the resolver, the cells, the pools and the
 * grid of orbs.
 */
#include "board/view/BoardController.h"

#include <algorithm>
#include <string>

#include "analytics/Analytics.h"
#include "battle/rules/SnapshotManager.h"
#include "battle/view/ReferenceVault.h"
#include "board/rules/BoardResolver.h"
#include "board/rules/OrbModel.h"
#include "board/view/BoardViewSupport.h"
#include "board/view/OrbResources.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"
#include "logging/Logger.h"
#include "shell/SoundsDictionary.h"

namespace board {
namespace {

constexpr const char* k_owner = "BoardController";
constexpr const char* k_trigger = "user.interaction";
constexpr const char* k_actionType = "user";
// A source row at or above this one stands for a new orb entering from above.
constexpr int k_firstRowAbove = BoardModel::k_rowCount;

// None of the calls in this class pass a fallback, so 0 is the default they hand on. For a wait or
// a speed that means zero, and for k_BounceNum it means a flat bounce curve.
float Tuning(std::string_view name, float fallback = 0.f) { return GameplayValue(k_owner, name, fallback); }

std::string CellText(Vector2Integer cell) { return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")"; }

void Track(const char* action) { analytics::Analytics::SendAction(action, k_trigger, k_actionType); }

logging::Logger& Log() { return logging::Logger::Instance(); }

std::string StatusName(BoardStatus status) {
    // There is no default label, so a compiler that checks enum switches can point out a status
    // added later. The return after the switch covers a value outside the enum.
    switch (status) {
    case BoardStatus::Ok: return "Ok";
    case BoardStatus::InvalidSwap: return "InvalidSwap";
    case BoardStatus::NoSpecial: return "NoSpecial";
    case BoardStatus::Refused: return "Refused";
    case BoardStatus::GenerationFailed: return "GenerationFailed";
    case BoardStatus::ReshuffleFailed: return "ReshuffleFailed";
    case BoardStatus::CascadeFailed: return "CascadeFailed";
    }
    return "?";
}

}  // namespace

// GetPossibleMatches tries these elements in each cell, so an element left out of the list is
// never found there.
BoardController::BoardController()
    : orbTypes{ElementType::Fire, ElementType::Water, ElementType::Plant, ElementType::Light, ElementType::Shadow} {}

// Copies only the templates, references and settings. The grid, the resolver, the pools, the held
// moves and the move flags belong to one running board and are not carried over, so a copy needs
// its own Init before it can play.
BoardController::BoardController(const BoardController& other)
    : shell::BaseComponent(other), m_crossSpecialTemplate(other.m_crossSpecialTemplate),
      m_colorbombTemplate(other.m_colorbombTemplate), m_orbsGlowTemplate(other.m_orbsGlowTemplate),
      m_boardResources(other.m_boardResources), m_normalCurve(other.m_normalCurve), m_boardView(other.m_boardView),
      m_combatManager(other.m_combatManager), orbTypes(other.orbTypes) {}

// ---- Set-up ---------------------------------------------------------------------------------

engine::AnimationCurve BoardController::BuildBounceCurve(float bounceNum, float bounceForce) {
    // Keys alternate between a dip and a rebound a quarter as high, and each further bounce starts
    // from that smaller force. With bounceNum 2 and bounceForce 4, a is 1/8 and the keys are -4 at
    // 0.125, 1 at 0.375, -1 at 0.625 and 0.25 at 0.875. The two keys at 0 and 1 keep the orb on
    // its cell at both ends.
    engine::AnimationCurve curve;
    curve.AddKey(0.f, 0.f);
    curve.AddKey(1.f, 0.f);
    // Must come before the division below. Zero or a negative count gives a flat curve, which
    // means no bounce.
    if (bounceNum <= 0.f) return curve;
    const float a = 1.f / (4.f * bounceNum);
    float force = bounceForce;
    for (int i = 1; static_cast<float>(i - 1) < bounceNum; ++i) {
        curve.AddKey(static_cast<float>(4 * i - 3) * a, -force);
        curve.AddKey(static_cast<float>(4 * i - 1) * a, force / 4.f);
        force = force / 4.f;
    }
    return curve;
}

void BoardController::Init(BoardResolver& boardR) {
    // Model and grid start afresh here, while a BoardView that is already assigned is kept and
    // only looked up when missing.
    m_boardModel = board::BoardModel{};
    m_boardResolver = &boardR;
    if (!m_boardView) m_boardView = GetComponent<BoardView>();
    m_board = Grid{};
    m_bounceCurve = BuildBounceCurve(Tuning("k_BounceNum"), Tuning("k_BounceForce"));
    BoardView* view = m_boardView.Get();
    if (view == nullptr) {
        Log().Error("BoardController: no BoardView to build the board on");
        return;
    }
    view->InstantiateCells(m_boardModel.RowCount(), m_boardModel.ColumnCount());
    const engine::Ref<battle::ReferenceVault> vault = battle::ReferenceVault::Instance();
    m_orbResources = vault ? vault->m_orbResources : engine::Ref<board::OrbResources>();
    if (!m_orbResources) Log().Error("BoardController: no orb sprites in the battle's reference vault");
    CreatePools();
    battle::SnapshotManager& history = boardR.GetSnapshotManager();
    // The resolver must have recorded its starting board before Init is called. The board of the
    // last step is the one to show.
    std::vector<BoardSnapshot>* steps = CurrentSteps();
    if (steps == nullptr || steps->empty()) {
        Log().Error("BoardController: the rules recorded no board to show");
    } else {
        GenerateBoard(steps->back().board);
    }
    // Marks the recorded steps as shown. PlaySwap reads this flag right after asking the rules,
    // and takes a swap that leaves it true as refused.
    history.allBoardSnapshotsManaged = true;
}

void BoardController::CreatePools() {
    engine::GameObject* self = &GetGameObject();
    engine::Engine& engine = GetEngine();
    // The pools hang their objects under this controller. Assigning a new pool drops the old one,
    // which is why LoadSnapshot calls DestroyPools first.
    m_disabledCrossComponents = std::make_unique<CrossPool>(engine, m_crossSpecialTemplate, self, k_poolSize);
    m_disabledBombComponents = std::make_unique<BombPool>(engine, m_colorbombTemplate, self, k_poolSize);
    m_disabledOrbsGlowComponents = std::make_unique<GlowPool>(engine, m_orbsGlowTemplate, self, k_poolSize);
}

void BoardController::DestroyPools() {
    if (m_disabledCrossComponents) m_disabledCrossComponents->DestroyPool();
    if (m_disabledBombComponents) m_disabledBombComponents->DestroyPool();
    if (m_disabledOrbsGlowComponents) m_disabledOrbsGlowComponents->DestroyPool();
}

void BoardController::GenerateBoard(const BoardGrid<BoardInfo>& board) { BuildBoard(board, false); }

// With fresh false, orbs waiting in m_disabledOrbsQueue are used before new ones are made, which
// is how orbs put away by EmptyBoard come back. With fresh true the queue is not consulted and a
// new orb is requested for each cell.
void BoardController::BuildBoard(const BoardGrid<BoardInfo>& board, bool fresh) {
    BoardView* view = m_boardView.Get();
    if (view == nullptr) return;
    for (int x = 0; x < BoardModel::k_columnCount; ++x) {
        for (int y = 0; y < BoardModel::k_rowCount; ++y) {
            OrbController* orb = nullptr;
            if (!fresh && !m_disabledOrbsQueue.empty()) {
                orb = m_disabledOrbsQueue.front().Get();
                m_disabledOrbsQueue.pop_front();
            }
            // The queue holds references, and one may have lost its orb. In that case the cell
            // gets a new orb instead.
            if (orb != nullptr) {
                engine::GameObject& object = orb->GetGameObject();
                object.SetLocalScale({1.f, 1.f, 1.f});
                object.SetParent(view->GetTile(x, y), false);
                object.SetLocalPosition({0.f, 0.f, 0.f});
                object.SetActive(true);
            } else {
                orb = view->InstantiateOrb<OrbController>(x, y);
            }
            // Stored before SetSpecial runs, because SetSpecial finds the orb through the grid.
            m_board[x][y] = orb;
            if (orb == nullptr) continue;
            const BoardInfo& cell = board[x][y];
            SetOrbType(*orb, cell.ElementType, cell.OrbType);
            // SetOrbType gives a plain sprite whatever the type. SetSpecial then adds the special
            // sprite and the effect taken from a pool.
            if (cell.OrbType != OrbType::BoardOrb) SetSpecial({x, y}, cell.ElementType, cell.OrbType);
        }
    }
}

void BoardController::SetOrbType(OrbController& orb, ElementType element, OrbType orbType) const {
    // The sprites asked for are those of a plain board orb even when orbType is a special one.
    // Without resources the orb still gets its element and type, so the checks against the rules
    // keep working.
    board::OrbResources* resources = m_orbResources.Get();
    orb.SetType(element, resources != nullptr ? resources->GetOrbSprites(element, OrbType::BoardOrb) : nullptr,
                resources, orbType);
}

// ---- Moves ----------------------------------------------------------------------------------

std::vector<BoardSnapshot>* BoardController::CurrentSteps() const {
    // Returns a pointer into the resolver's own history, so its contents can change when the rules
    // next run. Null means there is no resolver or no game snapshot yet. A list that exists but is
    // empty is a separate case, which callers test for themselves.
    if (m_boardResolver == nullptr) return nullptr;
    battle::SnapshotManager& history = m_boardResolver->GetSnapshotManager();
    if (history.GameSnapshots().empty()) return nullptr;
    return &history.GetAllBoardSnapshots();
}

int BoardController::FocusedPosition(int pFocused) const {
    // -1 means the caller named no target. The combat manager is then asked, provided it
    // implements FocusedAlienSource; otherwise -1 goes on to the rules.
    if (pFocused != -1) return pFocused;
    const auto* source = dynamic_cast<const FocusedAlienSource*>(m_combatManager.Get());
    return source != nullptr ? source->GetFocusedAlienPosition() : -1;
}

bool BoardController::IsActualSwapLimited(Vector2Integer orb1Position, Vector2Integer orb2Position) const {
    if (!m_isSwapLimited) return false;
    // The permitted pair counts in either order. With the limit set to (2,3) and (2,4), a swap
    // from (2,4) to (2,3) is within it, while (2,3) to (3,3) is not.
    const bool inOrder = orb1Position == m_limitedSwapPosition1 && orb2Position == m_limitedSwapPosition2;
    const bool reversed = orb1Position == m_limitedSwapPosition2 && orb2Position == m_limitedSwapPosition1;
    return !inOrder && !reversed;
}

void BoardController::LimitSwapTo(Vector2Integer position1, Vector2Integer position2) {
    // A second call replaces the earlier pair, so one permitted swap exists at a time.
    m_limitedSwapPosition1 = position1;
    m_limitedSwapPosition2 = position2;
    m_isSwapLimited = true;
}

void BoardController::SwapOrbs(Vector2Integer orb1Position, Vector2Integer orb2Position, int pFocused) {
    if (m_playing || m_moving || m_isSwapBlocked || IsActualSwapLimited(orb1Position, orb2Position)) {
        Log().Error(k_moveGuardLine);
    }
    if (!BoardModel::Contains(orb1Position) || !BoardModel::Contains(orb2Position)) return;
    // A swap sent during a move is kept with its target and played later in the order received.
    // The rules are not asked yet, because they must judge it on the board the current move leaves
    // behind.
    if (m_playing) {
        m_heldMoves.push_back({false, orb1Position, orb2Position, pFocused});
        return;
    }
    PlaySwap(orb1Position, orb2Position, pFocused);
}

void BoardController::CheckSpecialDoubleClick(Vector2Integer position, int pFocused) {
    if (!BoardModel::Contains(position)) {
        Log().Warning("BoardController: double tap refused, cell " + CellText(position) + " is off the board");
        return;
    }
    if (m_playing) {
        Log().Error(k_moveGuardLine);
        // The cell is stored twice to fill the shared HeldMove form. MoveEnded reads only the
        // first one for a double tap.
        m_heldMoves.push_back({true, position, position, pFocused});
        return;
    }
    PlayDoubleClick(position, pFocused);
}

void BoardController::PlaySwap(Vector2Integer orb1Position, Vector2Integer orb2Position, int pFocused) {
    // Checked before the rules are asked. Once they have applied a swap, the screen has to follow
    // it, and that needs both orbs.
    if (m_boardResolver == nullptr || !OrbAt(orb1Position) || !OrbAt(orb2Position)) {
        Log().Error("BoardController: swap before the board was set up");
        return;
    }
    // The hint is stopped while its cells still hold the orbs that may be animating. After the
    // grid changes, the same cells would lead to other orbs.
    StopSuggestedMatch();
    battle::SnapshotManager& history = m_boardResolver->GetSnapshotManager();
    const BoardResult result = m_boardResolver->SwapOrbs(orb1Position, orb2Position, FocusedPosition(pFocused));
    if (result.Failed()) {
        ReportFailure("swap", result);
        return;
    }
    // The grid is swapped before the orbs move, even for a swap the rules refused. From here
    // OrbAt(orb1Position) is the orb that came from orb2Position, and each orb is sent to the
    // anchor of the cell it now holds. RevertInvalidSwap undoes this for a refused swap.
    SwapOrbsOnBoard(orb1Position, orb2Position);
    const float swapSpeed = Tuning("k_swapSpeed");
    // This orb gets no callback. The other one carries it, so the move continues once and not once
    // per orb.
    OrbAt(orb1Position)->StartSwapMove(Anchor(orb1Position), swapSpeed, nullptr);
    // Read after the resolver's call, since that call is what records the steps.
    const std::vector<BoardSnapshot>* steps = CurrentSteps();
    const bool refused = steps == nullptr || steps->empty() || history.allBoardSnapshotsManaged;
    // Set before the events: a move sent from a handler waits for this one.
    m_moving = true;
    m_playing = true;
    // The callbacks run later, when the controller may be gone. They hold a Ref and test it before
    // calling back.
    const engine::Ref<BoardController> self(this);
    if (refused) {
        OrbAt(orb2Position)
            ->StartInvalidMove(
                Anchor(orb2Position), swapSpeed, {orb1Position, orb2Position},
                [self](std::vector<Vector2Integer> info) {
                    if (BoardController* alive = self.Get()) alive->RevertInvalidSwap(std::move(info));
                },
                Tuning("k_waitAfterFell"));
        OnInvalidSwapLock(false);
        Track("section.match.user.swipeko");
        // PlaySwap stopped the hint above. A refused swap leaves the board as it was, so the hint
        // timer is started again.
        TrySuggestMatch();
    } else {
        OrbAt(orb2Position)->StartSwapMove(Anchor(orb2Position), swapSpeed, [self] {
            if (BoardController* alive = self.Get()) alive->DeactivateOrbs();
        });
        OnValidSwap();
        Track("section.match.user.swipe");
    }
}

void BoardController::PlayDoubleClick(Vector2Integer position, int pFocused) {
    OrbController* orb = OrbAt(position);
    // Tested again here because a held double tap may arrive after its orb has fallen away or been
    // replaced. It then ends without a message, and MoveEnded goes on to the next held move.
    if (m_boardResolver == nullptr || orb == nullptr || !orb->Special()) return;
    const BoardResult result = m_boardResolver->CheckSpecialDoubleClick(position, FocusedPosition(pFocused));
    if (result.Failed()) {
        ReportFailure("double tap", result);
        return;
    }
    if (!result.Ok()) {
        // The rules hold no special there (an ultimate may have changed the
        // board): nothing was recorded, so there is nothing to play.
        Log().Info("BoardController: double tap at " + CellText(position) + " not played, the rules answered " +
                   StatusName(result.status));
        return;
    }
    // Reached only when the rules recorded the move, so a double tap that comes to nothing leaves
    // the hint running.
    StopSuggestedMatch();
    m_playing = true;
    OnValidDoubleClick();
    Track("section.match.user.bomb");
    // No orbs travel before a double tap, so the first step starts at once. After a valid swap the
    // same routine waits for the orb to arrive.
    StartCoroutine(SelectBeforeDeactivate(), "SelectBeforeDeactivate");
}

void BoardController::ReportFailure(const char* move, const BoardResult& result) {
    Log().Error(std::string("BoardController: the rules failed the ") + move + " (" + StatusName(result.status) +
                (result.message.empty() ? "" : ": " + result.message) + "); nothing is played");
    // Emptying the queue also ends the loop in MoveEnded when the failing move was itself a held
    // one.
    if (!m_heldMoves.empty()) {
        Log().Warning("BoardController: " + std::to_string(m_heldMoves.size()) +
                      " held moves dropped, the match cannot go on");
        m_heldMoves.clear();
    }
    OnBoardFailed(result);
}

void BoardController::MoveEnded() {
    // A held move can end without starting, for example a double tap whose special is gone. The
    // loop therefore goes on until one sets m_playing or none are left. With three moves held and
    // the first one void, the second starts and the third waits for its end.
    while (!m_playing && !m_heldMoves.empty()) {
        const HeldMove next = m_heldMoves.front();
        // Removed before it is played, because playing it can clear the queue through
        // ReportFailure or add to it from an event handler.
        m_heldMoves.pop_front();
        if (next.doubleClick) {
            PlayDoubleClick(next.first, next.focused);
        } else {
            PlaySwap(next.first, next.second, next.focused);
        }
    }
}

void BoardController::SwapOrbsOnBoard(Vector2Integer orb1Position, Vector2Integer orb2Position) {
    std::swap(m_board[orb1Position.x][orb1Position.y], m_board[orb2Position.x][orb2Position.y]);
}

void BoardController::RevertInvalidSwap(std::vector<Vector2Integer> info) {
    if (info.size() != 2) return;
    // These are the two cells PlaySwap handed to StartInvalidMove, in the same order.
    const Vector2Integer cell1 = info[0];
    const Vector2Integer cell2 = info[1];
    PlayBoardSound(shell::SoundsDictionary::UNSWAP_ORB);
    const float swapSpeed = Tuning("k_swapSpeed");
    const engine::Ref<BoardController> self(this);
    // The grid still holds the swapped state here, so the orb found at cell1 belongs at cell2 and
    // the other way round. Swapping the grid before these lookups would send each orb to the cell
    // it already stands on.
    if (OrbController* orb = OrbAt(cell1)) orb->StartSwapMove(Anchor(cell2), swapSpeed, nullptr);
    if (OrbController* orb = OrbAt(cell2)) {
        orb->StartSwapMove(Anchor(cell1), swapSpeed, [self] {
            if (BoardController* alive = self.Get()) alive->InvalidSwapEnd();
        });
    }
    SwapOrbsOnBoard(cell1, cell2);
}

void BoardController::InvalidSwapEnd() {
    // Both events are raised while m_playing is still set, so a move sent from a handler is held.
    // The flag must then be cleared before MoveEnded, whose loop runs only while no move is
    // playing.
    OnInvalidSwapUnlock(true);
    OnInvalidSwap();
    m_moving = false;
    m_playing = false;
    MoveEnded();
}

void BoardController::DeactivateOrbs() { StartCoroutine(SelectBeforeDeactivate(), "SelectBeforeDeactivate"); }

std::optional<BoardSnapshot> BoardController::StepToPlay(const char* what) const {
    const std::vector<BoardSnapshot>* steps = CurrentSteps();
    const int s = managedBoardMovements;
    // The index may lie one past the last step, as it does after the final step of a move has been
    // shown. That yields no step, as does a missing list.
    if (steps == nullptr || s < 0 || s >= static_cast<int>(steps->size())) {
        Log().Error("BoardController: no recorded step " + std::to_string(s) + " to " + what);
        return std::nullopt;
    }
    return (*steps)[static_cast<std::size_t>(s)];
}

engine::Routine BoardController::SelectBeforeDeactivate() {
    // A copy: the routine waits, and the step must not change under it.
    const std::optional<BoardSnapshot> playing = StepToPlay("play");
    if (!playing) co_return;
    const BoardSnapshot& step = *playing;
    // A step may come without waves. Nothing explodes or glows then, but the glow wait and the
    // removal still run.
    const std::vector<std::vector<Vector2Integer>> waves =
        step.disabledOrbsIterations.value_or(std::vector<std::vector<Vector2Integer>>{});
    // Waves explode one after another, each lasting as long as its longest explosion. Two waves of
    // 0.4 and 0.6 seconds take 1 second in all, and only then do the cells of both glow together.
    // A wave without specials adds no time.
    for (const std::vector<Vector2Integer>& wave : waves) {
        const float t = ExplodeSpecials(step, wave);
        co_await engine::WaitForSeconds{t};
    }
    for (const std::vector<Vector2Integer>& wave : waves) SelectMatch(wave);
    co_await engine::WaitForSeconds{Tuning("k_orbsGlowTimeOnMatch")};
    DeactivateMatchOrbs();
}

float BoardController::ExplodeSpecials(const BoardSnapshot& step, const std::vector<Vector2Integer>& wave) {
    float longest = 0.f;
    BoardView* view = m_boardView.Get();
    for (const Vector2Integer& cell : wave) {
        OrbController* orb = OrbAt(cell);
        if (orb == nullptr || orb->SpecialComponent() == nullptr) continue;
        // The reach is the list of cells the rules say this special hits. Without it the special
        // plays no sound or explosion and adds nothing to the wait.
        const std::vector<Vector2Integer>* reach = step.specialExplosionInfo.FindValue(cell);
        if (reach == nullptr) {
            Log().Error("m_boardResolver dictionary don't contains: " + std::to_string(cell.x) + "," +
                        std::to_string(cell.y));
            continue;
        }
        OrbHitMap hits;
        for (const Vector2Integer& hit : *reach) hits[hit] = engine::Ref<engine::GameObject>(Anchor(hit));
        engine::Component* effect = orb->SpecialComponent();
        engine::GameObject& effectObject = effect->GetGameObject();
        // The effect is moved to the orb first, so the explosion starts where the orb stands now.
        effectObject.SetPosition(orb->GetGameObject().Position());
        if (auto* special = dynamic_cast<SpecialComponent*>(effect)) special->SetSpecialPosition(cell);
        const std::string& name = effectObject.Name();
        // The sound is chosen by a part of the effect object's name. Renaming the templates would
        // silence it without any error.
        if (name.find("Special_Cross") != std::string::npos) PlayBoardSound(shell::SoundsDictionary::EXPLODE_CROSS);
        if (name.find("Colorbomb") != std::string::npos) PlayBoardSound(shell::SoundsDictionary::EXPLODE_BOMB);
        engine::GameObject* anchor = Anchor(cell);
        if (anchor == nullptr) continue;
        // The wave lasts as long as its slowest special, so the longest time is kept and not the
        // sum.
        longest = std::max(longest, orb->Explode(hits, *anchor, view != nullptr ? view->CellHeight() : 0.f));
    }
    return longest;
}

void BoardController::SelectMatch(const std::vector<Vector2Integer>& cells) {
    if (!m_disabledOrbsGlowComponents) return;
    const float glowTime = Tuning("k_orbsGlowTimeOnMatch");
    for (const Vector2Integer& cell : cells) {
        OrbController* orb = OrbAt(cell);
        if (orb == nullptr) continue;
        // One glow is taken from the pool for each orb. If the pool gives none, that orb simply
        // does not glow, and its removal goes ahead all the same.
        OrbsGlowComponent* glow = m_disabledOrbsGlowComponents->GetObjectFromPool();
        if (glow == nullptr) continue;
        glow->PlayGlow(OnDeactivateOrbs, *orb, glowTime, 0.f);
    }
}

// Cells that are empty or off the board are left out, so the result can be shorter than the input
// and the two lists need not line up by index.
std::vector<OrbController*>
BoardController::GetOrbControllersAtPositions(const std::vector<Vector2Integer>& cells) const {
    std::vector<OrbController*> orbs;
    orbs.reserve(cells.size());
    for (const Vector2Integer& cell : cells) {
        if (OrbController* orb = OrbAt(cell)) orbs.push_back(orb);
    }
    return orbs;
}

void BoardController::DeactivateMatchOrbs() {
    const std::optional<BoardSnapshot> removing = StepToPlay("remove");
    if (!removing) return;
    const BoardSnapshot& step = *removing;
    const std::vector<BoardSnapshot>* steps = CurrentSteps();
    const int s = managedBoardMovements;
    // Specials are placed before any orb falls, because their positions refer to the grid as it
    // was before this step's movements.
    for (const SpecialInfo& special : step.specials) SetSpecial(special.position, special.element, special.type);

    // A cell may be listed under more than one column. It is kept once here, so listeners are told
    // of each removed cell a single time.
    std::vector<Vector2Integer> removed;
    for (const FellOrbsInfo& column : step.fellOrbsInfo) {
        for (const Vector2Integer& cell : column.disabledOrbs) {
            if (std::find(removed.begin(), removed.end(), cell) == removed.end()) removed.push_back(cell);
        }
    }
    // Raised while the removed orbs still stand in the grid. After the falls, the same cells would
    // give other orbs.
    OnDeactivateOrbs(GetOrbControllersAtPositions(removed), s);
    // Moved on before the falls start, because CheckMatchesAfterMatch, called when they end,
    // expects the index to name the next step.
    managedBoardMovements = s + 1;

    std::vector<Vector2Integer> fallen;
    bool nextStepDriven = false;
    for (std::size_t i = 0; i < step.fellOrbsInfo.size(); ++i) {
        const FellOrbsInfo& column = step.fellOrbsInfo[i];
        // The removed orbs of a column are queued before its falls are worked out, so its refills
        // can reuse them. Three orbs removed here can serve three refills in the FellOrbs call
        // below.
        for (const Vector2Integer& cell : column.disabledOrbs) {
            if (BoardModel::Contains(cell) && m_board[cell.x][cell.y])
                m_disabledOrbsQueue.push_back(m_board[cell.x][cell.y]);
        }
        const bool isLastColumn = i + 1 == step.fellOrbsInfo.size();
        const std::vector<Vector2Integer> cells = FellOrbs(column.movements, column.orbsBag, isLastColumn);
        fallen.insert(fallen.end(), cells.begin(), cells.end());
        if (isLastColumn) {
            // Matches the condition under which FellOrbs hands out the callback: a top row cell
            // filled in the last column.
            nextStepDriven = std::any_of(cells.begin(), cells.end(), [this](const Vector2Integer& cell) {
                return cell.y == BoardModel::k_rowCount - 1 && OrbAt(cell) != nullptr;
            });
        }
    }

    // Gathers the cells that the next step will clear or turn into specials. An orb landing on one
    // of them does not bounce, as the next step takes it straight away. If (2,3) is among them,
    // the orb falling to (2,3) is started with bounce false.
    std::vector<Vector2Integer> selectedNext;
    if (static_cast<std::size_t>(s) + 1 < steps->size()) {
        const BoardSnapshot& next = (*steps)[static_cast<std::size_t>(s) + 1];
        for (const FellOrbsInfo& column : next.fellOrbsInfo) {
            selectedNext.insert(selectedNext.end(), column.disabledOrbs.begin(), column.disabledOrbs.end());
        }
        for (const SpecialInfo& special : next.specials) selectedNext.push_back(special.position);
    }

    const float fellSpeed = Tuning("k_fellSpeed");
    const float bounceTime = Tuning("k_orbBounceTime");
    // Falls start only after all columns have been updated, so OrbAt gives the orb that now
    // belongs to each cell.
    for (const Vector2Integer& cell : fallen) {
        OrbController* orb = OrbAt(cell);
        if (orb == nullptr) continue;
        const bool bounce = std::find(selectedNext.begin(), selectedNext.end(), cell) == selectedNext.end();
        orb->StartFallMove(fellSpeed, bounceTime, m_normalCurve, m_bounceCurve, bounce);
    }
    if (!nextStepDriven) {
        // No top refill in the last column carries the next step: a step
        // recorded without removals would otherwise stop the move for good.
        Log().Error("BoardController: step " + std::to_string(s) + " has no top refill in its last column");
        Invoke("CheckMatchesAfterMatch", fellSpeed, [this] { CheckMatchesAfterMatch(); });
    }
}

// Brings the grid to its state after the fall and places the refill orbs above their cells, but
// starts no movement; DeactivateMatchOrbs does that with the cells returned. In these movements
// the key is the destination and the value the source, the reverse of how ReshuffleBoard reads the
// same type.
std::vector<Vector2Integer> BoardController::FellOrbs(const CellMovements& movements,
                                                      const std::vector<ElementType>& newOrbs, bool isLastColumn) {
    std::vector<std::pair<Vector2Integer, Vector2Integer>> entries(movements.begin(), movements.end());
    // Lowest destination first, so that an orb is taken from its cell before that cell is
    // overwritten. If row 0 was cleared, row 0 takes the orb of row 1, then row 1 takes that of
    // row 2. In the opposite order row 1 would be overwritten first and its orb lost. The order
    // also decides which new element goes to which refill.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first.y < b.first.y; });
    BoardView* view = m_boardView.Get();
    const float cellDistance = view != nullptr ? view->CellDistance() : 0.f;
    std::vector<Vector2Integer> destinations;
    std::size_t newOrbIndex = 0;
    const engine::Ref<BoardController> self(this);
    for (const auto& [destination, source] : entries) {
        engine::GameObject* anchor = Anchor(destination);
        if (anchor == nullptr) continue;
        if (source.y < k_firstRowAbove) {
            engine::Ref<OrbController> orb = BoardModel::Contains(source) ? m_board[source.x][source.y] : nullptr;
            m_board[destination.x][destination.y] = orb;
            if (orb) orb->GetGameObject().SetParent(anchor, true);
        } else {
            if (m_disabledOrbsQueue.empty()) {
                Log().Error("BoardController: no free orb for the refill of " + CellText(destination));
                continue;
            }
            engine::Ref<OrbController> orbRef = m_disabledOrbsQueue.front();
            m_disabledOrbsQueue.pop_front();
            OrbController* orb = orbRef.Get();
            if (orb == nullptr) continue;
            engine::GameObject& object = orb->GetGameObject();
            object.SetLocalScale({1.f, 1.f, 1.f});
            object.SetParent(anchor, false);
            // The refill starts as many cells above its anchor as it has rows to fall. A source
            // three rows above the destination gives an offset of three cell distances.
            object.SetLocalPosition({0.f, cellDistance * static_cast<float>(source.y - destination.y), 0.f});
            m_board[destination.x][destination.y] = orbRef;
            if (OrbView* orbView = orb->View()) {
                if (engine::SpriteRenderer* sprite = orbView->Sprite()) sprite->SetEnabled(true);
            }
            object.SetActive(true);
            if (isLastColumn) {
                // The refill for the top row of the last column carries the move on to
                // CheckMatchesAfterMatch. Other refills in that column have their callback
                // cleared, so a reused orb does not bring along one it was given in an earlier
                // step.
                if (destination.y == BoardModel::k_rowCount - 1) {
                    orb->SetCallback([self] {
                        if (BoardController* alive = self.Get()) alive->CheckMatchesAfterMatch();
                    });
                } else {
                    orb->SetCallback(nullptr);
                }
            }
            // If the step names too few elements, the cell is still filled, with Fire, and the
            // error is logged. A gap in the grid would disturb the later steps.
            ElementType element = ElementType::Fire;
            if (newOrbIndex < newOrbs.size()) {
                element = newOrbs[newOrbIndex];
            } else {
                Log().Error("BoardController: the step lacks the element of the refill of " + CellText(destination));
            }
            ++newOrbIndex;
            SetOrbType(*orb, element, OrbType::BoardOrb);
        }
        destinations.push_back(destination);
    }
    // Cells that were skipped for want of an anchor or a free orb are not included, so the caller
    // does not try to move anything there.
    return destinations;
}

void BoardController::SetSpecial(Vector2Integer position, ElementType element, OrbType orbType) {
    OrbController* orb = OrbAt(position);
    if (orb == nullptr) return;
    board::OrbResources* resources = m_orbResources.Get();
    // Unlike SetOrbType, this asks for the sprites of the special type itself. The type is set
    // even when no pool can supply an effect.
    orb->SetType(element, resources != nullptr ? resources->GetOrbSprites(element, orbType) : nullptr, resources,
                 orbType);
    // SetElement stores the effect on the orb: the cross hangs its whole
    // effect under the orb, the colour bomb only its variant.
    if (orbType == OrbType::SpecialColorBomb) {
        if (ColorbombComponent* effect =
                m_disabledBombComponents ? m_disabledBombComponents->GetObjectFromPool() : nullptr) {
            effect->SetElement(*orb, false);
        }
        PlayBoardSound(shell::SoundsDictionary::CREATE_BOMB);
    } else if (orbType == OrbType::SpecialCross) {
        if (SpecialComponent* effect =
                m_disabledCrossComponents ? m_disabledCrossComponents->GetObjectFromPool() : nullptr) {
            effect->SetElement(*orb, true);
        }
        PlayBoardSound(shell::SoundsDictionary::CREATE_CROSS);
    }
    orb->GetGameObject().SetLocalScale({1.f, 1.f, 1.f});
    // Remembered until the move ends, when CheckMatchesAfterMatch passes it to OnMatchEnd and
    // clears it.
    m_specialInActualTurn = true;
    orb->GetGameObject().SetActive(true);
}

void BoardController::CheckMatchesAfterMatch() {
    std::vector<BoardSnapshot>* steps = CurrentSteps();
    if (steps == nullptr) return;
    // Reshuffle steps are passed over, since ReshuffleBoard shows them. With steps match, match,
    // reshuffle, the index is 1 after the first step and the second is played. It is then 2, the
    // reshuffle is skipped, and the move ends at 3.
    while (managedBoardMovements < static_cast<int>(steps->size())) {
        if (!(*steps)[static_cast<std::size_t>(managedBoardMovements)].reshuffleBoard) {
            StartCoroutine(SelectBeforeDeactivate(), "SelectBeforeDeactivate");
            return;
        }
        ++managedBoardMovements;
    }
    // A move ending in a reshuffle is checked once ReshuffleBoard has replaced
    // the grid: before it, every cell the reshuffle moves would differ.
    if (steps->empty() || !steps->back().reshuffleBoard) {
        CheckBoardWithSnapshot();
        CheckBoardWithResolver();
    }
    m_moving = false;
    managedBoardMovements = 0;
    // m_playing is still true here, so a move sent from a handler is held until MoveEnded below.
    OnMatchEnd(m_specialInActualTurn);
    m_specialInActualTurn = false;
    // Set before MoveEnded, which may start a held move at once. Setting it afterwards would
    // overwrite the state left by the rules for that new move.
    m_boardResolver->GetSnapshotManager().allBoardSnapshotsManaged = true;
    m_playing = false;
    MoveEnded();
}

// ---- Hint -----------------------------------------------------------------------------------

void BoardController::TrySuggestMatch() {
    const std::vector<BoardSnapshot>* steps = CurrentSteps();
    // Only the last step matters, as its board is the one left on screen when the move is over.
    if (steps == nullptr || steps->empty() || !steps->back().suggestedMatch) return;
    m_suggestedMatch = steps->back().suggestedMatch;
    Invoke(k_suggestedMatchTimer, Tuning("k_timeToShowSuggestedMatch"), [this] { ShowSuggestedMatch(); });
}

void BoardController::ShowSuggestedMatch() {
    // The match may have been withdrawn by StopSuggestedMatch since the timer was set.
    if (!m_suggestedMatch) return;
    if (OrbController* orb = OrbAt(m_suggestedMatch->Item1)) orb->StartSuggestAnimation();
    if (OrbController* orb = OrbAt(m_suggestedMatch->Item2)) orb->StartSuggestAnimation();
}

void BoardController::StopSuggestedMatch() {
    // Covers both stages of the hint: the timer that has yet to fire and the animation already
    // running. Forgetting the match afterwards makes a second call harmless.
    CancelInvoke(k_suggestedMatchTimer);
    if (m_suggestedMatch) {
        if (OrbController* orb = OrbAt(m_suggestedMatch->Item1)) orb->StopAnimations();
        if (OrbController* orb = OrbAt(m_suggestedMatch->Item2)) orb->StopAnimations();
    }
    m_suggestedMatch.reset();
}

std::vector<engine::Tween> BoardController::ShowThisSuggestedMatch(const std::optional<SuggestedMatch>& match) {
    // Works on the match it is given and leaves m_suggestedMatch and its timer alone. The caller
    // keeps the tweens, at most two, and hands them to StopThisSuggestedMatch to end them.
    std::vector<engine::Tween> tweens;
    if (!match) return tweens;
    if (OrbController* orb = OrbAt(match->Item1)) tweens.push_back(orb->StartSuggestAnimation());
    if (OrbController* orb = OrbAt(match->Item2)) tweens.push_back(orb->StartSuggestAnimation());
    return tweens;
}

void BoardController::StopThisSuggestedMatch(std::vector<engine::Tween>& tweens) {
    for (engine::Tween& tween : tweens) tween.Kill(false);
}

// ---- Reshuffle, resynchronisation and sync checks -------------------------------------------

void BoardController::ReshuffleBoard() {
    Log().Info("Board reshuffled!");
    const std::vector<BoardSnapshot>* steps = CurrentSteps();
    // All conditions are tested before the grid is touched, so a call without a recorded reshuffle
    // changes nothing.
    if (steps == nullptr || steps->empty() || !steps->back().reshuffleBoard || steps->back().fellOrbsInfo.empty()) {
        Log().Error("BoardController: the last recorded step is no reshuffle; the board stays as it is");
        return;
    }
    // Filled as a separate grid because the movements can form cycles. If A goes to B and B to A,
    // writing into m_board directly would overwrite one orb before it was read. A cell that no
    // movement leads to ends up empty.
    Grid reshuffled{};
    for (const auto& [from, to] : steps->back().fellOrbsInfo.front().movements) {
        if (!BoardModel::Contains(from) || !BoardModel::Contains(to)) continue;
        const engine::Ref<OrbController> orb = m_board[from.x][from.y];
        reshuffled[to.x][to.y] = orb;
        if (orb) orb->StartMove(Anchor(to), k_reshuffleMoveTime, false);
    }
    m_board = reshuffled;
    // These checks compare elements and types in the grid, not positions on screen, so they need
    // not wait for the orbs to arrive.
    CheckBoardWithSnapshot();
    CheckBoardWithResolver();
}

void BoardController::LoadSnapshot(const BoardSnapshot& snapshotToLoad) {
    // The whole snapshot is checked before anything is stopped or destroyed, so a refused one
    // leaves the board and any running move as they were.
    const auto invalid = FindInvalidCell(
        snapshotToLoad.board, [](const BoardInfo& cell) { return cell.ElementType; },
        [](const BoardInfo& cell) { return cell.OrbType; });
    if (invalid) {
        Log().Error("BoardController: snapshot refused, the board stays as it is: " + *invalid);
        return;
    }
    if (!m_boardView) {
        Log().Error("BoardController: snapshot before the board was set up");
        return;
    }
    if (!m_heldMoves.empty()) {
        Log().Warning("BoardController: " + std::to_string(m_heldMoves.size()) +
                      " held moves dropped, the loaded snapshot holds them");
        m_heldMoves.clear();
    }
    if (m_playing || m_moving) {
        // The orbs whose arrival would end the move are about to go: left
        // playing, the board would hold every later move for good.
        Log().Warning("BoardController: the move still playing is dropped, the loaded snapshot replaces it");
        StopAllCoroutines();
        m_moving = false;
        m_playing = false;
        managedBoardMovements = 0;
        m_specialInActualTurn = false;
    }
    // The pools are rebuilt along with the orbs, because effects taken from them may be attached
    // to orbs that are about to be destroyed.
    DestroyPools();
    CreatePools();
    for (auto& column : m_board) {
        for (engine::Ref<OrbController>& orb : column) {
            if (orb) GetEngine().Destroy(&orb->GetGameObject());
            orb = nullptr;
        }
    }
    // The previous orbs have just been destroyed, so the board asks for new ones and does not draw
    // on the queue.
    BuildBoard(snapshotToLoad.board, true);
}

void BoardController::CheckBoardWithSnapshot() const {
    const std::vector<BoardSnapshot>* steps = CurrentSteps();
    if (steps == nullptr || steps->empty()) return;
    // The last step holds the board the move should end with, so this comparison makes sense only
    // once all steps have been shown. An empty cell counts as a difference. The result is logged
    // and nothing is corrected.
    const BoardGrid<BoardInfo>& board = steps->back().board;
    std::string diff;
    for (int x = 0; x < BoardModel::k_columnCount; ++x) {
        for (int y = 0; y < BoardModel::k_rowCount; ++y) {
            const OrbController* orb = OrbAt({x, y});
            if (orb == nullptr || orb->GetElementType() != board[x][y].ElementType ||
                orb->GetOrbType() != board[x][y].OrbType) {
                diff += "(" + std::to_string(x) + " , " + std::to_string(y) + ")  ;";
            }
        }
    }
    if (!diff.empty()) {
        Log().Error("SYNC PROBLEM  BETWEEN   --->>   BOARD CONTROLLER AND BOARD SNAPSHOT --->  DIFF = " + diff);
    }
}

void BoardController::CheckBoardWithResolver() const {
    if (m_boardResolver == nullptr) return;
    // Compares with the grid the rules hold now, where CheckBoardWithSnapshot uses the recorded
    // one. An error from just one of the two shows which side the screen has parted from.
    const BoardGrid<OrbControllerNoView>& board = m_boardResolver->Board();
    std::string diff;
    for (int x = 0; x < BoardModel::k_columnCount; ++x) {
        for (int y = 0; y < BoardModel::k_rowCount; ++y) {
            const OrbController* orb = OrbAt({x, y});
            if (orb == nullptr || orb->GetElementType() != board[x][y].ElementType() ||
                orb->GetOrbType() != board[x][y].OrbType()) {
                diff += "(" + std::to_string(x) + " , " + std::to_string(y) + ")  ;";
            }
        }
    }
    if (!diff.empty()) {
        Log().Error("SYNC PROBLEM  BETWEEN   --->>   BOARD CONTROLLER AND BOARD RESOLVER --->  DIFF = " + diff);
    }
}

// ---- Highlight, view-side search and tools --------------------------------------------------

void BoardController::HighlightOrbStart(Vector2Integer pOrb) {
    OrbController* orb = OrbAt(pOrb);
    BoardView* view = m_boardView.Get();
    if (orb == nullptr || view == nullptr) return;
    board::OrbResources* resources = m_orbResources.Get();
    view->HighlightOrbStart(
        orb->GetGameObject().Position(),
        resources != nullptr ? resources->GetOrbSprites(orb->GetElementType(), OrbType::HighlightOrb) : nullptr);
}

void BoardController::HighlightOrbEnd() {
    if (BoardView* view = m_boardView.Get()) view->HighlightOrbEnd();
}

void BoardController::CheckMatchAtDirection(Vector2Integer cell, Vector2Integer direction,
                                            std::vector<Vector2Integer>& cells, ElementType element) const {
    // The starting cell itself is not added. The walk ends at the edge, at an empty cell or at the
    // first other element. From (2,2) going up with Fire at (2,3) and (2,4) and Water at (2,5), it
    // adds two cells.
    for (Vector2Integer next = cell + direction; BoardModel::Contains(next); next = next + direction) {
        const OrbController* orb = OrbAt(next);
        if (orb == nullptr || orb->GetElementType() != element) return;
        cells.push_back(next);
    }
}

std::vector<std::vector<Vector2Integer>> BoardController::GetPossibleMatches() const {
    std::vector<std::vector<Vector2Integer>> matches;
    for (int x = 0; x < BoardModel::k_columnCount; ++x) {
        for (int y = 0; y < BoardModel::k_rowCount; ++y) {
            const OrbController* orb = OrbAt({x, y});
            if (orb == nullptr) continue;
            for (const ElementType element : orbTypes) {
                if (element == orb->GetElementType()) continue;
                std::vector<Vector2Integer> cells;
                CheckMatchAtDirection({x, y}, Vector2Integer::up(), cells, element);
                CheckMatchAtDirection({x, y}, Vector2Integer::down(), cells, element);
                CheckMatchAtDirection({x, y}, Vector2Integer::left(), cells, element);
                CheckMatchAtDirection({x, y}, Vector2Integer::right(), cells, element);
                // The four directions are counted together, and at least three cells are needed.
                // If (2,2) is Water and Fire stands at (0,2), (1,2) and (3,2), left gives two and
                // right gives one, so the three are recorded. The tested cell is not part of the
                // list.
                if (cells.size() > 2) matches.push_back(std::move(cells));
            }
        }
    }
    return matches;
}

ElementType BoardController::GetOrbTypeAt(Vector2Integer position) const {
    const OrbController* orb = OrbAt(position);
    // ElementType::Count stands for no orb, whether the cell is empty or off the board, so callers
    // must test for it before using the result as an element.
    return orb != nullptr ? orb->GetElementType() : ElementType::Count;
}

void BoardController::LoadBoard(const BoardGrid<ElementType>& elements) {
    for (int x = 0; x < BoardModel::k_columnCount; ++x) {
        for (int y = 0; y < BoardModel::k_rowCount; ++y) {
            // Changes the orbs already in place and turns specials into plain orbs. Empty cells
            // stay empty, and the rules' own board is not touched.
            if (OrbController* orb = OrbAt({x, y})) SetOrbType(*orb, elements[x][y], OrbType::BoardOrb);
        }
    }
}

void BoardController::EmptyBoard() {
    for (const auto& column : m_board) {
        for (const engine::Ref<OrbController>& orb : column) {
            if (!orb) continue;
            // The orbs are hidden and queued, not destroyed, and the grid keeps pointing at them
            // until it is rebuilt. BuildBoard takes them from the queue in the same column and row
            // order. From a full board and an empty queue, each orb therefore returns to its own
            // cell.
            orb->GetGameObject().SetActive(false);
            m_disabledOrbsQueue.push_back(orb);
        }
    }
}

std::vector<ElementType> BoardController::GenerateElementOrbsOnTop(int count) {
    std::vector<ElementType> elements;
    engine::IRandomSource& random = engine::TweenManager::Of(GetEngine()).Random();
    for (int i = 0; i < count; ++i) {
        // Elements set in advance are used up first, from the front, and cost no random draw. With
        // one of them waiting and count 3, the result is that element followed by two drawn ones.
        if (!m_specificTopOrbs.empty()) {
            elements.push_back(m_specificTopOrbs.front());
            m_specificTopOrbs.erase(m_specificTopOrbs.begin());
            continue;
        }
        // Range includes its upper end: 5.0 itself counts as the last element.
        const int drawn = std::min(static_cast<int>(random.Range(0.f, 5.f)), 4);
        elements.push_back(static_cast<ElementType>(drawn));
    }
    return elements;
}

OrbController* BoardController::OrbAt(Vector2Integer cell) const {
    // Null means either off the board or an empty cell. The pointer is not owned, so code that
    // waits should look the orb up again afterwards.
    if (!BoardModel::Contains(cell)) return nullptr;
    return m_board[cell.x][cell.y].Get();
}

engine::GameObject* BoardController::Anchor(Vector2Integer cell) const {
    BoardView* view = m_boardView.Get();
    return view != nullptr ? view->GetTile(cell) : nullptr;
}

// ---- Engine ---------------------------------------------------------------------------------

engine::Routine BoardController::SetWorldCustomAssets(int currentWorld) {
    // Loading takes time, and the controller may be destroyed meanwhile. The routine therefore
    // keeps its own references and, after the wait, reaches members only through the tested
    // pointer.
    const engine::Ref<BoardController> self(this);
    const engine::Ref<BoardResources> resources = m_boardResources;
    if (!resources) {
        Log().Error("BoardController: no board resources to load the world's background from");
        co_return;
    }
    co_await resources->LoadBackground(currentWorld);
    BoardController* alive = self.Get();
    if (alive == nullptr || !resources) {
        co_return;
    }
    if (BoardView* view = alive->m_boardView.Get()) {
        view->SetBackground(resources->GetLoadedBackground());
    }
}

void BoardController::RemapReferences(const engine::CloneMap& map) {
    // A copied controller starts with the references of its source. Passing them through the map
    // lets it use the counterparts that were cloned along with it.
    m_boardResources = map.Remap(m_boardResources);
    m_boardView = map.Remap(m_boardView);
    m_combatManager = map.Remap(m_combatManager);
}

void BoardController::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_boardResources);
    fields.Reference(m_boardView);
    // Init later replaces this reference with the one from the battle's reference vault.
    fields.Reference(m_orbResources);
    fields.Reference(m_combatManager);
}

}  // namespace board
