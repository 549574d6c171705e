#include "board/view/BoardController.h"

#include "engine/CloneMap.h"
#include "logging/Logger.h"

namespace board {

engine::Routine BoardController::SetWorldCustomAssets(int currentWorld) {
    const engine::Ref<BoardController> self(this);
    const engine::Ref<BoardResources> resources = m_boardResources;
    if (!resources) {
        logging::Logger::Instance().Error("BoardController: no board resources to load the world's background from");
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
    m_boardResources = map.Remap(m_boardResources);
    m_boardView = map.Remap(m_boardView);
}

void BoardController::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_boardResources);
    fields.Reference(m_boardView);
}

}  // namespace board
