#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "battle/view/GameAlienController.h"
#include "board/rules/BoardModel.h"
#include "board/rules/Vector2Integer.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/input/Camera.h"
#include "shell/BaseComponent.h"

namespace engine {
struct Touch;
}

namespace board {

// Cells on which a gesture may not begin (true = locked), indexed [x][y].
using BoardBlockRule = BoardGrid<bool>;

// The battle scene's touch component. Every frame it reads the first touch,
// turns the finger into a board cell and the gestures into events: a swipe
// onto a neighbour is a swap, a quick tap a double click, a touch on a cell
// opens a highlight that the release or the next cell closes. Every release
// is tracked. It only raises events; the battle controller acts on them.
class InputManager : public shell::BaseComponent {
public:
    // The value of "no cell": what a position off the board answers.
    static constexpr Vector2Integer k_noCell{0, -1};

    InputManager() = default;
    // A copy listens to nothing: handlers belong to the original.
    InputManager(const InputManager& other);

    // An own creature's ultimate is asked for; the number is always -1.
    engine::Event<battle::GameAlienController&, int> OnAlienUltimate;
    // (start cell, neighbour)
    engine::Event<Vector2Integer, Vector2Integer> OnSwap;
    // A gesture opened on this cell (the name is the one its listeners use).
    engine::Event<Vector2Integer> OnHightlightBegan;
    engine::Event<> OnHighlightEnded;
    engine::Event<Vector2Integer> OnDoubleClick;

    // Null: the first enabled camera tagged "MainCamera".
    engine::Ref<engine::Camera> m_mainCamera;
    // The board's placement: the first marker's y is the top edge of row 4,
    // and the two lie one board width (7 cells) apart.
    engine::Ref<engine::GameObject> m_boardHelper;
    engine::Ref<engine::GameObject> m_boardHelper2;

    void DisableInput() { m_inputEnabled = false; }
    // Then applies the targeting chosen while input was off.
    void EnableInput();
    bool IsEnabled() const { return m_inputEnabled; }
    // The grid is shared, not copied: a change the caller makes to it later
    // takes effect at the next touch. Null lifts every block.
    void SetBlockRule(std::shared_ptr<const BoardBlockRule> grid) { m_boardBlockRule = std::move(grid); }
    void ClearBlockRule() { m_boardBlockRule.reset(); }

    // Targeting. With input on a tap on an enemy toggles it as the target; with
    // input off the taps only pre-select (grey marker), and CheckPreselection
    // applies them once input is back.
    void OnClickOnAllyAlien(battle::GameAlienController& ally);
    void OnClickOnEnemyAlien(battle::GameAlienController& enemy);
    void OnClickOnOutsideEnemyAlien();
    // Deselects the target and forgets it, the pending pre-selection and the drop.
    void ManageDeselection();
    // Forgets the target without deselecting it (its creature was replaced).
    void SetEnemyTargetNull() { m_selectedAlien.Reset(); }
    void CheckPreselection();
    battle::GameAlienController* SelectedAlien() const { return m_selectedAlien.Get(); }
    battle::GameAlienController* PreSelectedAlien() const { return m_preSelectedAlien.Get(); }
    // The target is to be dropped when input comes back.
    bool Predeselected() const { return m_predeselected; }

    // The cell under a screen position (pixels), or k_noCell off the board or
    // without a camera or markers.
    Vector2Integer GetSlotInBoardPosition(engine::Vector2 screenPosition) const;
    // The other way round: the screen position of a cell's centre, where a touch reads
    // that cell; none off the board or without a camera or markers.
    std::optional<engine::Vector2> ScreenPositionOfSlot(Vector2Integer cell) const;
    static bool IsOnBoard(Vector2Integer cell);
    static bool AreAdjacent(Vector2Integer a, Vector2Integer b);

    // Read-only views for the battle controller and tests.
    bool IsSelected() const { return m_selected; }
    Vector2Integer SelectedOrbPosition() const { return m_selectedOrbPosition; }
    Vector2Integer LastOrbClicked() const { return m_lastOrbClicked; }
    bool PieceBlocked() const { return m_pieceBlocked; }
    // Seconds since the last gesture opened (scaled game time).
    float TapDelay() const { return m_tapDelay; }
    // Unix milliseconds at which the current touch began.
    std::int64_t StartTouchTS() const { return startTouchTS; }
    Vector2Integer StartTouchPosition() const { return startTouchPosition; }

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<InputManager>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Update() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void BeginTouch(Vector2Integer cell);
    void ReleaseTouch(Vector2Integer cell);
    void MoveTouch(Vector2Integer cell);
    bool IsLocked(Vector2Integer cell) const;
    void ManageSelection(battle::GameAlienController& enemy);
    void PreSelectEnemy(battle::GameAlienController& enemy);
    void PredeselectOnDie(battle::GameAlienController& alien);
    std::int64_t NowUnixMilliseconds() const;

    float m_tapDelay = 0.f;
    Vector2Integer m_lastOrbClicked = k_noCell;
    bool m_inputEnabled = true;
    Vector2Integer m_selectedOrbPosition = k_noCell;
    engine::Ref<battle::GameAlienController> m_selectedAlien;
    engine::Ref<battle::GameAlienController> m_preSelectedAlien;
    bool m_predeselected = false;
    bool m_selected = false;
    std::shared_ptr<const BoardBlockRule> m_boardBlockRule;
    bool m_pieceBlocked = false;
    std::int64_t startTouchTS = 0;
    Vector2Integer startTouchPosition = k_noCell;
};

}  // namespace board
