/*
 * Lays out the board and gives out the objects its orbs hang under. InstantiateCells has to run
 * first: it sizes and places the tiles, stores the anchors in m_boardTiles and sets the counts
 * GetTile checks against. InstantiateOrbObject asks GetTile for the parent of a new orb. The
 * highlight and the background do not depend on the cells and use their own object references.
 */
#include "board/view/BoardView.h"

#include <string>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/input/Camera.h"
#include "engine/input/Screen.h"
#include "logging/Logger.h"

namespace board {
namespace {

std::string CellText(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

void BoardView::InstantiateCells(int rowCount, int columnCount) {
    logging::Logger& log = logging::Logger::Instance();
    engine::GameObject* helper = m_boardHelper.Get();
    engine::GameObject* helper2 = m_boardHelper2.Get();
    if (rowCount <= 0 || columnCount <= 0 || helper == nullptr || helper2 == nullptr || !m_pairCellTemplate ||
        !m_oddCellTemplate) {
        log.Error("BoardView: cannot lay out " + std::to_string(columnCount) + " x " + std::to_string(rowCount) +
                  " cells without both reference points and both tile templates");
        return;
    }
    engine::Engine& engine = GetEngine();
    // A slot is filled only once its anchor exists, so a cell whose tile has no sprite stays null
    // and GetTile returns null for it.
    m_boardTiles.assign(static_cast<std::size_t>(columnCount) * static_cast<std::size_t>(rowCount), nullptr);
    m_columnCount = columnCount;
    m_rowCount = rowCount;
    const engine::Vector3 topLeft = helper->Position();
    const float d = (helper2->Position() - topLeft).Length();
    const float depth = GetGameObject().LocalScale().z;
    engine::GameObject* last = nullptr;
    // Rows are placed from the top down while y counts up from the bottom: with 5 rows, y = 4
    // touches the top reference point and y = 0 lies four tile widths lower.
    for (int y = rowCount - 1; y >= 0; --y) {
        float sum = 0.f;
        for (int x = 0; x < columnCount; ++x) {
            const engine::ObjectTemplate& source = (x + y) % 2 == 0 ? *m_pairCellTemplate : *m_oddCellTemplate;
            engine::GameObject& tile = engine.Instantiate(source, m_tilesParent.Get());
            tile.SetLocalScale({1.f, 1.f, 1.f});
            tile.SetName("Tile (" + CellText(x, y) + ")");
            engine::SpriteRenderer* renderer = tile.GetComponent<engine::SpriteRenderer>();
            if (renderer == nullptr || !renderer->GetSprite()) {
                log.Error("BoardView: the tile of " + CellText(x, y) + " has no sprite");
                continue;
            }
            const float s = renderer->GetSprite()->TextureRect().width / engine::SpriteRenderer::k_pixelsPerUnit;
            // Makes columnCount tiles fill the distance between the reference points. A 200 pixel
            // sprite is 2 units wide, so with d = 7 and 7 columns the scale is 7 / 2 / 7 = 0.5
            // and, under an unscaled parent, the tile is 1 unit wide.
            const float scale = d / s / static_cast<float>(columnCount);
            tile.SetLocalScale({scale, scale, depth / static_cast<float>(columnCount)});
            // Measured after the scale is set, because the position needs the final world width.
            // It also serves as the row height, so tiles are taken to be square.
            const float w = renderer->Bounds().width;
            tile.SetPosition(
                {topLeft.x + sum + w / 2.f, topLeft.y - w * static_cast<float>(rowCount - 1 - y) - w / 2.f, 0.f});

            // The anchor is a copy of the finished tile without its sprite. Place and scale are
            // set again because it hangs under a different parent.
            engine::GameObject* anchor = engine.Instantiate(tile, m_orbsParent.Get());
            if (anchor != nullptr) {
                anchor->SetPosition(tile.Position());
                anchor->SetLocalScale(tile.LocalScale());
                anchor->SetName(CellText(x, y));
                if (auto* anchorRenderer = anchor->GetComponent<engine::SpriteRenderer>()) {
                    anchorRenderer->SetSprite(nullptr);
                    anchorRenderer->SetSortingOrder(1);
                }
                // Must match the index in GetTile: with 5 rows, cell (2, 3) is slot 2 * 5 + 3 =
                // 13.
                m_boardTiles[static_cast<std::size_t>(x * rowCount + y)] = anchor;
            }
            sum += w;
            last = &tile;
        }
    }
    // `last` has passed the sprite check, so its renderer needs no null test. Dividing by the
    // scale gives local units: a width of 1 at scale 0.5 is a distance of 2.
    if (last != nullptr) {
        const float w = last->GetComponent<engine::SpriteRenderer>()->Bounds().width;
        m_cellDistance = w / last->LocalScale().x;
        m_cellHeight = w;
    }

    engine::Camera* camera = engine::Camera::Main(engine);
    const float aspect = camera != nullptr ? camera->Aspect() : engine::Screen::Of(engine).Aspect();
    // The y scale shrinks with the aspect: at 0.42, a mask of height 5 becomes 5 * 0.42 / 0.56 =
    // 3.75. The factor applies to the current scale, so a second layout would shrink it again.
    if (aspect <= k_maskAspect) {
        for (const engine::Ref<engine::GameObject>& mask : m_masks) {
            if (engine::GameObject* object = mask.Get()) {
                const engine::Vector3 scale = object->LocalScale();
                object->SetLocalScale({scale.x, scale.y * aspect / k_maskAspect, 0.f});
            }
        }
    }
}

engine::GameObject* BoardView::InstantiateOrbObject(int x, int y) {
    engine::GameObject* anchor = GetTile(x, y);
    if (anchor == nullptr) {
        return nullptr;
    }
    if (!m_orbTemplate) {
        logging::Logger::Instance().Error("BoardView: no orb template");
        return nullptr;
    }
    engine::GameObject& orb = GetEngine().Instantiate(*m_orbTemplate, anchor);
    // Relative to the anchor, so the orb takes its place and size from the cell.
    orb.SetLocalPosition({0.f, 0.f, 0.f});
    orb.SetLocalScale({1.f, 1.f, 1.f});
    if (auto* renderer = orb.GetComponentInChildren<engine::SpriteRenderer>(true)) {
        renderer->SetMaskInteraction(engine::SpriteMaskInteraction::VisibleInsideMask);
    }
    return &orb;
}

engine::GameObject* BoardView::GetTile(int x, int y) const {
    // Both counts are 0 before the layout, so every cell fails here. The index alone would not
    // catch a bad y: with 5 rows, (0, 5) would land on slot 5, which belongs to (1, 0).
    if (x < 0 || y < 0 || x >= m_columnCount || y >= m_rowCount) {
        logging::Logger::Instance().Error("BoardView: no cell " + CellText(x, y));
        return nullptr;
    }
    return m_boardTiles[static_cast<std::size_t>(x * m_rowCount + y)].Get();
}

void BoardView::HighlightOrbStart(engine::Vector3 position, std::shared_ptr<engine::Sprite> sprite) {
    engine::GameObject* glow = m_orbGlow.Get();
    if (glow == nullptr) {
        return;
    }
    // Sprite and position are set before the object is switched on, so the highlight does not
    // appear with those of the previous orb.
    if (auto* renderer = glow->GetComponent<engine::SpriteRenderer>()) {
        renderer->SetSprite(std::move(sprite));
    }
    glow->SetPosition(position);
    glow->SetActive(true);
}

void BoardView::HighlightOrbEnd() {
    if (engine::GameObject* glow = m_orbGlow.Get()) {
        glow->SetActive(false);
    }
}

void BoardView::SetBackground(const std::shared_ptr<engine::ObjectTemplate>& background) {
    if (!background) {
        logging::Logger::Instance().Error("BoardView: no background to show");
        return;
    }
    GetEngine().Instantiate(*background, m_backgroundContainer.Get());
}

// A clone starts with its source's references; this points them at its own objects. A new object
// reference belongs both here and in DeclareAssetFields, while templates are shared between
// copies.
void BoardView::RemapReferences(const engine::CloneMap& map) {
    m_boardHelper = map.Remap(m_boardHelper);
    m_boardHelper2 = map.Remap(m_boardHelper2);
    m_tilesParent = map.Remap(m_tilesParent);
    m_orbsParent = map.Remap(m_orbsParent);
    m_backgroundContainer = map.Remap(m_backgroundContainer);
    m_orbGlow = map.Remap(m_orbGlow);
    for (engine::Ref<engine::GameObject>& mask : m_masks) {
        mask = map.Remap(mask);
    }
    for (engine::Ref<engine::GameObject>& tile : m_boardTiles) {
        tile = map.Remap(tile);
    }
}

void BoardView::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_boardHelper);
    fields.Reference(m_boardHelper2);
    fields.Reference(m_tilesParent);
    fields.Reference(m_orbsParent);
    fields.Reference(m_backgroundContainer);
    fields.Reference(m_orbGlow);
    fields.List(m_masks);
    fields.List(m_boardTiles);
}

}  // namespace board
