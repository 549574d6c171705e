#pragma once

#include <memory>
#include <vector>

#include "board/view/BoardResources.h"
#include "board/view/BoardView.h"
#include "board/view/OrbController.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace board {

// The board of one battle on screen. It only replays what the rules recorded;
// for now it holds the layout, the per-world assets and the step callback.
class BoardController : public shell::BaseComponent {
public:
    BoardController() = default;
    // A copy listens to nothing: handlers belong to the original.
    BoardController(const BoardController& other)
        : shell::BaseComponent(other), m_boardResources(other.m_boardResources), m_boardView(other.m_boardView) {}

    // Loads the world's background (BoardResources::LoadBackground) and, once
    // the load has finished, shows a copy of it on the board.
    engine::Routine SetWorldCustomAssets(int currentWorld);

    engine::Ref<BoardResources> m_boardResources;
    engine::Ref<BoardView> m_boardView;
    // Once per cascade step: the orbs that go and the step index.
    DeactivateOrbsEvent OnDeactivateOrbs;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BoardController>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace board
