#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/rules/BoardModel.h"
#include "board/rules/BoardResult.h"
#include "board/rules/BoardSnapshot.h"
#include "board/rules/ElementType.h"
#include "board/rules/OrbType.h"
#include "board/rules/Vector2Integer.h"
#include "board/view/BoardResources.h"
#include "board/view/BoardView.h"
#include "board/view/ColorbombComponent.h"
#include "board/view/OrbController.h"
#include "board/view/OrbResources.h"
#include "board/view/OrbsGlowComponent.h"
#include "board/view/SpecialComponent.h"
#include "engine/Event.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Tween.h"
#include "shell/BaseComponent.h"
#include "shell/PoolObjectList.h"

namespace board {

class BoardResolver;

// What the board asks of the battle's combat view: the position of the enemy
// the player has focused. The combat view component implements it.
class FocusedAlienSource {
public:
    virtual int GetFocusedAlienPosition() const = 0;

protected:
    ~FocusedAlienSource() = default;
};

// The board of one battle on screen. It never decides a rule: a swap or a
// double tap goes to the battle's BoardResolver, which settles the whole move
// and records its steps; the controller then replays those steps with timed
// animations and raises the end of the move. It also builds the board, keeps
// the hint, replays reshuffles, rebuilds from a snapshot and checks itself
// against the rules at the end of every move.
//
// Only one move plays at a time. A swap or double tap that arrives while one
// plays (a swap, its bounce-back or a double tap's steps) is held and handed
// to the rules once the move before it has ended, in arrival order.
class BoardController : public shell::BaseComponent {
public:
    using Grid = BoardGrid<engine::Ref<OrbController>>;
    using CrossPool = shell::PoolObjectList<SpecialComponent>;
    using BombPool = shell::PoolObjectList<ColorbombComponent>;
    using GlowPool = shell::PoolObjectList<OrbsGlowComponent>;

    static constexpr int k_poolSize = 20;
    // Seconds of the linear move of every orb when a reshuffle is replayed.
    static constexpr float k_reshuffleMoveTime = 1.0f;
    static constexpr const char* k_suggestedMatchTimer = "ShowSuggestedMatch";
    static constexpr const char* k_moveGuardLine =
        "!!(Moving || m_isSwapBlocked || IsActualSwapLimited(orb1Position, orb2Position))";

    BoardController();
    // A copy takes the scene configuration only; it listens to nothing and
    // holds no board (handlers and state belong to the original).
    BoardController(const BoardController& other);

    // Set-up, once per battle before any move. The resolver is owned by the
    // match (its game resolver), which outlives the battle scene.
    void Init(BoardResolver& boardR);

    // Loads the world's background (BoardResources::LoadBackground) and, once
    // the load has finished, shows a copy of it on the board.
    engine::Routine SetWorldCustomAssets(int currentWorld);

    // A move. pFocused -1 asks the combat view for the focused enemy (-1 while
    // there is none).
    void SwapOrbs(Vector2Integer orb1Position, Vector2Integer orb2Position, int pFocused);
    void CheckSpecialDoubleClick(Vector2Integer position, int pFocused);
    bool CanMove() const { return !m_moving && !m_isSwapBlocked; }
    bool Moving() const { return m_moving; }
    // A move (a swap, a double tap or a held one) is still being played; a move made
    // meanwhile is held until it ends.
    bool Playing() const { return m_playing; }
    const Grid& Board() const { return m_board; }

    // Hint.
    void TrySuggestMatch();
    void ShowSuggestedMatch();
    void StopSuggestedMatch();
    std::vector<engine::Tween> ShowThisSuggestedMatch(const std::optional<SuggestedMatch>& match);
    void StopThisSuggestedMatch(std::vector<engine::Tween>& tweens);

    // The reshuffle step of the last move: every orb moves to its new cell.
    void ReshuffleBoard();
    // Rebuilds every orb from a snapshot's board (PvP resynchronisation). A
    // board the rules would refuse is refused, logged, and nothing changes.
    void LoadSnapshot(const BoardSnapshot& snapshotToLoad);

    // The sync checks run at the end of every move: each cell whose orb differs
    // from the last recorded step, or from the rules' live board, is logged.
    // They only report.
    void CheckBoardWithSnapshot() const;
    void CheckBoardWithResolver() const;

    void HighlightOrbStart(Vector2Integer pOrb);
    void HighlightOrbEnd();
    // For each cell and each other element, the neighbours of that element met
    // walking up, down, left and right from the cell; lists of 3 or more.
    std::vector<std::vector<Vector2Integer>> GetPossibleMatches() const;
    // Count for a cell off the board or without an orb.
    ElementType GetOrbTypeAt(Vector2Integer position) const;

    void BlockAllSwaps(bool blocked) { m_isSwapBlocked = blocked; }
    void LimitSwapTo(Vector2Integer position1, Vector2Integer position2);
    void UnlimitSwap() { m_isSwapLimited = false; }
    void LoadBoard(const BoardGrid<ElementType>& elements);
    void EmptyBoard();
    void AddSpecificOrbsOnTop(std::vector<ElementType> elements) { m_specificTopOrbs = std::move(elements); }
    std::vector<ElementType> GenerateElementOrbsOnTop(int count);

    const board::BoardModel& BoardModel() const { return m_boardModel; }
    const std::vector<ElementType>& OrbTypes() const { return orbTypes; }
    board::OrbResources* OrbResources() const { return m_orbResources.Get(); }
    const engine::AnimationCurve& BounceCurve() const { return m_bounceCurve; }
    // Moves waiting for the one that plays.
    std::size_t HeldMoveCount() const { return m_heldMoves.size(); }
    const GlowPool* GlowComponents() const { return m_disabledOrbsGlowComponents.get(); }
    const CrossPool* CrossComponents() const { return m_disabledCrossComponents.get(); }
    const BombPool* BombComponents() const { return m_disabledBombComponents.get(); }

    // The landing bounce for n = k_BounceNum and force = k_BounceForce: flat
    // keys at 0 and 1 and, for each of ceil(n) passes, a dip and a rebound.
    static engine::AnimationCurve BuildBounceCurve(float bounceNum, float bounceForce);

    std::shared_ptr<const engine::ObjectTemplate> m_crossSpecialTemplate;
    std::shared_ptr<const engine::ObjectTemplate> m_colorbombTemplate;
    // An object carrying an OrbsGlowComponent.
    std::shared_ptr<const engine::ObjectTemplate> m_orbsGlowTemplate;
    engine::Ref<BoardResources> m_boardResources;
    // Easing of every fall; empty falls linearly.
    engine::AnimationCurve m_normalCurve;
    engine::Ref<BoardView> m_boardView;
    // Set by the battle controller after set-up; a component implementing
    // FocusedAlienSource.
    engine::Ref<engine::Component> m_combatManager;

    // Once per cascade step: the orbs that go and the step index.
    DeactivateOrbsEvent OnDeactivateOrbs;
    engine::Event<> OnValidSwap;
    engine::Event<> OnValidDoubleClick;
    engine::Event<> OnInvalidSwap;
    engine::Event<bool> OnInvalidSwapLock;
    engine::Event<bool> OnInvalidSwapUnlock;
    // The end of a move: whether a special was made since the last end.
    engine::Event<bool> OnMatchEnd;
    // The rules failed a swap or double tap (the match cannot go on); nothing
    // was played and the held moves are dropped.
    engine::Event<const BoardResult&> OnBoardFailed;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BoardController>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    struct HeldMove {
        bool doubleClick = false;
        Vector2Integer first;
        Vector2Integer second;
        int focused = -1;
    };

    std::vector<BoardSnapshot>* CurrentSteps() const;
    // A copy of step managedBoardMovements, or none (logged) when it is not recorded.
    std::optional<BoardSnapshot> StepToPlay(const char* what) const;
    int FocusedPosition(int pFocused) const;
    bool IsActualSwapLimited(Vector2Integer orb1Position, Vector2Integer orb2Position) const;
    void PlaySwap(Vector2Integer orb1Position, Vector2Integer orb2Position, int pFocused);
    void PlayDoubleClick(Vector2Integer position, int pFocused);
    // A move has ended: the next held one, if any, goes to the rules.
    void MoveEnded();
    void ReportFailure(const char* move, const BoardResult& result);

    void SwapOrbsOnBoard(Vector2Integer orb1Position, Vector2Integer orb2Position);
    void RevertInvalidSwap(std::vector<Vector2Integer> info);
    void InvalidSwapEnd();
    void DeactivateOrbs();
    engine::Routine SelectBeforeDeactivate();
    float ExplodeSpecials(const BoardSnapshot& step, const std::vector<Vector2Integer>& wave);
    void SelectMatch(const std::vector<Vector2Integer>& cells);
    void DeactivateMatchOrbs();
    std::vector<OrbController*> GetOrbControllersAtPositions(const std::vector<Vector2Integer>& cells) const;
    std::vector<Vector2Integer> FellOrbs(const CellMovements& movements, const std::vector<ElementType>& newOrbs,
                                         bool isLastColumn);
    void SetSpecial(Vector2Integer position, ElementType element, OrbType orbType);
    void CheckMatchesAfterMatch();

    void CreatePools();
    void DestroyPools();
    void GenerateBoard(const BoardGrid<BoardInfo>& board);
    // Fresh orb per cell (never from the free queue) when `fresh`.
    void BuildBoard(const BoardGrid<BoardInfo>& board, bool fresh);
    void SetOrbType(OrbController& orb, ElementType element, OrbType orbType) const;
    void CheckMatchAtDirection(Vector2Integer cell, Vector2Integer direction, std::vector<Vector2Integer>& cells,
                               ElementType element) const;
    OrbController* OrbAt(Vector2Integer cell) const;
    engine::GameObject* Anchor(Vector2Integer cell) const;

    std::unique_ptr<CrossPool> m_disabledCrossComponents;
    std::unique_ptr<BombPool> m_disabledBombComponents;
    std::unique_ptr<GlowPool> m_disabledOrbsGlowComponents;
    std::deque<engine::Ref<OrbController>> m_disabledOrbsQueue;
    board::BoardModel m_boardModel;
    BoardResolver* m_boardResolver = nullptr;
    Grid m_board{};
    engine::Ref<board::OrbResources> m_orbResources;
    std::optional<SuggestedMatch> m_suggestedMatch;
    engine::AnimationCurve m_bounceCurve;
    bool m_specialInActualTurn = false;
    bool m_moving = false;
    // A move plays: a swap, its bounce-back or a double tap's steps (a double
    // tap does not set m_moving).
    bool m_playing = false;
    int managedBoardMovements = 0;
    std::vector<ElementType> orbTypes;
    bool m_isSwapBlocked = false;
    bool m_isSwapLimited = false;
    Vector2Integer m_limitedSwapPosition1;
    Vector2Integer m_limitedSwapPosition2;
    std::vector<ElementType> m_specificTopOrbs;
    std::deque<HeldMove> m_heldMoves;
};

}  // namespace board
