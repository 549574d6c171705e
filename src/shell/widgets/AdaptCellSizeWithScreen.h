#pragma once

#include <memory>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/GridLayoutGroup.h"
#include "shell/BaseComponent.h"

namespace shell {

// Makes each cell of a grid one screen in canvas units: the canvas's width,
// and that width over the main camera's aspect for the height.
class AdaptCellSizeWithScreen : public BaseComponent {
public:
    void SetCanvas(engine::GameObject* canvas) { m_canvas = canvas; }
    void SetGrid(engine::GridLayoutGroup* grid) { m_grid = grid; }

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AdaptCellSizeWithScreen>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::GameObject> m_canvas;
    engine::Ref<engine::GridLayoutGroup> m_grid;
};

}  // namespace shell
