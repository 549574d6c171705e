#include "board/view/InputManager.h"

#include <chrono>
#include <string>

#include "data/PropsData.h"
#include "data/TablesError.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "logging/Logger.h"
#include "shell/AnalyticsHooks.h"

namespace board {
namespace {

// Seconds within which a release on the cell the gesture opened on is a
// double click. Read at each release; without the value in the tables no
// release is quick enough, so a missing value shows as "no double tap" rather
// than as a special fired by every tap.
float SingleTapDelay() {
    try {
        return data::PropsData::Instance().Tables()->Gameplay.GetFloat("k_SingleTapDelay");
    } catch (const data::TablesError& error) {
        logging::Logger::Instance().Warning(std::string("InputManager: no k_SingleTapDelay in the tables (") +
                                            error.what() + "), using 0");
        return 0.f;
    }
}

std::string CellText(Vector2Integer cell) { return std::to_string(cell.x) + "." + std::to_string(cell.y); }

}  // namespace

InputManager::InputManager(const InputManager& other)
    : shell::BaseComponent(other), m_mainCamera(other.m_mainCamera), m_boardHelper(other.m_boardHelper),
      m_boardHelper2(other.m_boardHelper2), m_tapDelay(other.m_tapDelay), m_lastOrbClicked(other.m_lastOrbClicked),
      m_inputEnabled(other.m_inputEnabled), m_selectedOrbPosition(other.m_selectedOrbPosition),
      m_selected(other.m_selected), m_boardBlockRule(other.m_boardBlockRule), m_pieceBlocked(other.m_pieceBlocked),
      startTouchTS(other.startTouchTS), startTouchPosition(other.startTouchPosition) {}

bool InputManager::IsOnBoard(Vector2Integer cell) {
    return cell.x >= 0 && cell.x < BoardModel::k_columnCount && cell.y >= 0 && cell.y < BoardModel::k_rowCount;
}

bool InputManager::AreAdjacent(Vector2Integer a, Vector2Integer b) {
    const int dx = a.x > b.x ? a.x - b.x : b.x - a.x;
    const int dy = a.y > b.y ? a.y - b.y : b.y - a.y;
    return (dx == 1 && dy == 0) || (dx == 0 && dy == 1);
}

Vector2Integer InputManager::GetSlotInBoardPosition(engine::Vector2 screenPosition) const {
    const engine::Camera* camera = m_mainCamera ? m_mainCamera.Get() : engine::Camera::Main(GetEngine());
    const engine::GameObject* top = m_boardHelper.Get();
    const engine::GameObject* other = m_boardHelper2.Get();
    if (camera == nullptr || top == nullptr || other == nullptr) return k_noCell;

    const engine::Vector3 scene = camera->ScreenToWorldPoint(engine::Vector3{screenPosition, 0.f});
    const engine::Vector3 topMarker = top->Position();
    const float cellSize = (other->Position() - topMarker).Length() / static_cast<float>(BoardModel::k_columnCount);

    int row = -1;
    for (int i = 0; i < BoardModel::k_rowCount; ++i) {
        const float bandTop = topMarker.y - cellSize * static_cast<float>(i);
        const float bandBottom = topMarker.y - cellSize - cellSize * static_cast<float>(i);
        if (scene.y < bandTop && scene.y >= bandBottom) row = BoardModel::k_rowCount - 1 - i;
    }
    // The board is centred on x = 0. Truncation toward zero lets up to one
    // cell width left of the board still count as column 0.
    const float column = (scene.x + 0.5f * cellSize + 3.f * cellSize) / cellSize;
    // Compared before the cast: a position far off screen (or markers that
    // coincide) must not overflow it.
    if (!(column > -1.f && column < static_cast<float>(BoardModel::k_columnCount))) return k_noCell;
    const Vector2Integer cell{static_cast<int>(column), row};
    return IsOnBoard(cell) ? cell : k_noCell;
}

std::optional<engine::Vector2> InputManager::ScreenPositionOfSlot(Vector2Integer cell) const {
    const engine::Camera* camera = m_mainCamera ? m_mainCamera.Get() : engine::Camera::Main(GetEngine());
    const engine::GameObject* top = m_boardHelper.Get();
    const engine::GameObject* other = m_boardHelper2.Get();
    if (camera == nullptr || top == nullptr || other == nullptr || !IsOnBoard(cell)) return std::nullopt;
    const engine::Vector3 topMarker = top->Position();
    const float cellSize = (other->Position() - topMarker).Length() / static_cast<float>(BoardModel::k_columnCount);
    // Row k_rowCount - 1 is the band just below the top marker; the board is centred on x = 0.
    const engine::Vector3 centre{
        cellSize * (static_cast<float>(cell.x) - 0.5f * static_cast<float>(BoardModel::k_columnCount - 1)),
        topMarker.y - cellSize * (static_cast<float>(BoardModel::k_rowCount - 1 - cell.y) + 0.5f), 0.f};
    return camera->WorldToScreenPoint(centre).XY();
}

void InputManager::Update() {
    m_tapDelay += GetEngine().Clock().DeltaTime();
    const engine::Input& input = engine::Input::Of(GetEngine());
    if (input.TouchCount() == 0) return;
    // A copy: the handlers below may feed the input.
    const engine::Touch touch = input.GetTouch(0);
    const Vector2Integer cell = GetSlotInBoardPosition(touch.position);
    if (touch.phase == engine::TouchPhase::Ended) {
        ReleaseTouch(cell);
    } else if (touch.phase == engine::TouchPhase::Began) {
        BeginTouch(cell);
    }
    MoveTouch(cell);
}

bool InputManager::IsLocked(Vector2Integer cell) const {
    return m_boardBlockRule && IsOnBoard(cell) && (*m_boardBlockRule)[cell.x][cell.y];
}

std::int64_t InputManager::NowUnixMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(GetEngine().Clock().UtcNow().time_since_epoch())
        .count();
}

void InputManager::BeginTouch(Vector2Integer cell) {
    startTouchTS = NowUnixMilliseconds();
    startTouchPosition = cell;
    if (IsLocked(cell)) {
        m_pieceBlocked = true;
        return;
    }
    m_pieceBlocked = false;
    // A touch that opens no gesture keeps the previous start cell, and later
    // moves are measured from it.
    if (m_selected || !m_inputEnabled || !IsOnBoard(cell)) return;
    m_selected = true;
    m_selectedOrbPosition = cell;
    m_lastOrbClicked = cell;
    m_tapDelay = 0.f;
    OnHightlightBegan.Invoke(cell);
}

void InputManager::ReleaseTouch(Vector2Integer cell) {
    const std::int64_t heldMilliseconds = NowUnixMilliseconds() - startTouchTS;
    shell::AnalyticsHooks::Action(GetEngine(),
                                  "section.match.user.touch." + CellText(startTouchPosition) + "." + CellText(cell) +
                                      "." + std::to_string(heldMilliseconds),
                                  "user.interaction", "user");
    // With input off an open gesture stays open.
    if (!m_inputEnabled) return;
    // A touch that began on a locked cell is ignored: its release fires no
    // special, but it still closes whatever gesture was left open. Before any
    // gesture has opened, the last cell is the no-cell value, which a release
    // off the board must not match.
    if (!m_pieceBlocked && IsOnBoard(cell) && m_tapDelay < SingleTapDelay() && cell == m_lastOrbClicked) {
        OnDoubleClick.Invoke(cell);
    }
    m_selected = false;
    OnHighlightEnded.Invoke();
}

void InputManager::MoveTouch(Vector2Integer cell) {
    if (!IsOnBoard(cell) || cell == m_selectedOrbPosition) return;
    if (IsOnBoard(m_selectedOrbPosition) && AreAdjacent(m_selectedOrbPosition, cell) && m_inputEnabled &&
        !m_pieceBlocked) {
        OnSwap.Invoke(m_selectedOrbPosition, cell);
    }
    // The first other cell ends the gesture, with or without a swap; so a
    // finger resting on a cell after that ends it again every frame.
    m_selectedOrbPosition = k_noCell;
    m_selected = false;
    OnHighlightEnded.Invoke();
}

void InputManager::EnableInput() {
    m_inputEnabled = true;
    CheckPreselection();
}

void InputManager::OnClickOnAllyAlien(battle::GameAlienController& ally) {
    if (m_inputEnabled && ally.UltimateAvailable() && ally.IsAlive()) OnAlienUltimate.Invoke(ally, -1);
}

void InputManager::ManageSelection(battle::GameAlienController& enemy) {
    battle::GameAlienController* target = m_selectedAlien.Get();
    if (target != nullptr) target->Deselect();
    if (target == &enemy) {
        m_selectedAlien.Reset();
    } else {
        enemy.Select();
        m_selectedAlien = enemy;
    }
}

void InputManager::PreSelectEnemy(battle::GameAlienController& enemy) {
    m_preSelectedAlien = enemy;
    enemy.PreSelect([self = engine::Ref<InputManager>(*this)](battle::GameAlienController& dead) {
        if (InputManager* input = self.Get()) input->PredeselectOnDie(dead);
    });
}

void InputManager::PredeselectOnDie(battle::GameAlienController& alien) {
    if (m_preSelectedAlien.Get() == &alien) m_preSelectedAlien.Reset();
}

void InputManager::OnClickOnEnemyAlien(battle::GameAlienController& enemy) {
    if (m_inputEnabled) {
        ManageSelection(enemy);
        return;
    }
    battle::GameAlienController* target = m_selectedAlien.Get();
    battle::GameAlienController* pending = m_preSelectedAlien.Get();
    if (target != nullptr && pending != nullptr && &enemy == target) {
        pending->PreDeselect();
        target->Select();
        m_preSelectedAlien.Reset();
        m_predeselected = false;
    } else if (&enemy == target) {
        target->PreDeselectCurrentFocus();
        m_preSelectedAlien = *target;
    } else if (&enemy != pending) {
        if (pending != nullptr) pending->PreDeselect();
        if (target != nullptr) target->PreDeselectCurrentFocus();
        PreSelectEnemy(enemy);
    } else {
        m_preSelectedAlien.Reset();
        enemy.PreDeselect();
        m_predeselected = true;
    }
}

void InputManager::OnClickOnOutsideEnemyAlien() {
    battle::GameAlienController* target = m_selectedAlien.Get();
    if (m_inputEnabled) {
        if (target != nullptr) target->Deselect();
        m_selectedAlien.Reset();
        m_predeselected = false;
        return;
    }
    battle::GameAlienController* pending = m_preSelectedAlien.Get();
    if (target != nullptr && pending != nullptr && pending != target) {
        target->PreDeselectCurrentFocus();
        pending->PreDeselect();
        m_preSelectedAlien.Reset();
        m_predeselected = true;
    } else if (target != nullptr && pending == nullptr) {
        target->PreDeselectCurrentFocus();
        m_predeselected = true;
        m_preSelectedAlien = *target;
    } else if (target == nullptr && pending != nullptr) {
        pending->PreDeselect();
        m_preSelectedAlien.Reset();
    }
}

void InputManager::ManageDeselection() {
    if (battle::GameAlienController* target = m_selectedAlien.Get()) target->Deselect();
    m_selectedAlien.Reset();
    m_preSelectedAlien.Reset();
    m_predeselected = false;
}

void InputManager::CheckPreselection() {
    if (battle::GameAlienController* pending = m_preSelectedAlien.Get()) {
        m_preSelectedAlien.Reset();
        ManageSelection(*pending);
    }
    if (m_predeselected) ManageDeselection();
}

void InputManager::RemapReferences(const engine::CloneMap& map) {
    m_mainCamera = map.Remap(m_mainCamera);
    m_boardHelper = map.Remap(m_boardHelper);
    m_boardHelper2 = map.Remap(m_boardHelper2);
}

void InputManager::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_mainCamera);
    fields.Reference(m_boardHelper);
    fields.Reference(m_boardHelper2);
    fields.Reference(m_selectedAlien);
    fields.Reference(m_preSelectedAlien);
}

}  // namespace board
