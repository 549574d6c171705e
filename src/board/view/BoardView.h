#pragma once

#include <memory>
#include <vector>

#include "board/rules/Vector2Integer.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Vector.h"
#include "shell/BaseComponent.h"

namespace board {

class OrbController;

// The board on screen: the checker of tiles, one anchor per cell (the object
// the cell's orb hangs under, named "x,y"), the touch highlight, the world's
// background and the masks that keep orbs inside the board.
class BoardView : public shell::BaseComponent {
public:
    // Lays out rowCount x columnCount tiles (5 and 7) between the two reference
    // points, one anchor per cell, and narrows the masks on screens taller than
    // about 9 : 16.
    void InstantiateCells(int rowCount, int columnCount);
    // A new orb from `m_orbTemplate` under the anchor of (x, y), at local zero
    // and scale 1, its sprite drawn only inside the masks; null (logged) for a
    // cell off the board or without a template. Resolved where the caller
    // knows the orb controller's type.
    template <class Controller = OrbController>
    Controller* InstantiateOrb(int x, int y) {
        engine::GameObject* orb = InstantiateOrbObject(x, y);
        return orb != nullptr ? orb->GetComponent<Controller>() : nullptr;
    }
    engine::GameObject* InstantiateOrbObject(int x, int y);
    // The anchor of a cell; null (logged) off the board or before the layout.
    engine::GameObject* GetTile(int x, int y) const;
    engine::GameObject* GetTile(const Vector2Integer& cell) const { return GetTile(cell.x, cell.y); }
    void HighlightOrbStart(engine::Vector3 position, std::shared_ptr<engine::Sprite> sprite);
    void HighlightOrbEnd();
    // A copy of the background under `m_backgroundContainer`.
    void SetBackground(const std::shared_ptr<engine::ObjectTemplate>& background);

    // World units: the width of one tile on screen.
    float CellHeight() const { return m_cellHeight; }
    // One cell in the anchors' local units (a tile's width over its scale).
    float CellDistance() const { return m_cellDistance; }

    engine::Ref<engine::GameObject> m_boardHelper;
    engine::Ref<engine::GameObject> m_boardHelper2;
    engine::Ref<engine::GameObject> m_tilesParent;
    engine::Ref<engine::GameObject> m_orbsParent;
    engine::Ref<engine::GameObject> m_backgroundContainer;
    engine::Ref<engine::GameObject> m_orbGlow;
    std::vector<engine::Ref<engine::GameObject>> m_masks;
    std::shared_ptr<engine::ObjectTemplate> m_pairCellTemplate;
    std::shared_ptr<engine::ObjectTemplate> m_oddCellTemplate;
    std::shared_ptr<engine::ObjectTemplate> m_orbTemplate;

    // Masks are left alone on screens at least this wide for their height.
    static constexpr float k_maskAspect = 0.56f;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BoardView>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    // [x * rows + y]
    std::vector<engine::Ref<engine::GameObject>> m_boardTiles;
    int m_columnCount = 0;
    int m_rowCount = 0;
    float m_cellHeight = 0.f;
    float m_cellDistance = 0.f;
};

}  // namespace board
