#include "board/view/BoardResources.h"

#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/ResourceRegistry.h"
#include "logging/Logger.h"
#include "shell/ManageScenes.h"

namespace board {

engine::Routine BoardResources::LoadBackground(int world) {
    const std::vector<std::string>* paths = m_scenarios ? &m_scenarios->GetScenarios() : nullptr;
    if (paths == nullptr || paths->empty()) {
        logging::Logger::Instance().Error("BoardResources: no background to load for world " + std::to_string(world));
        co_return;
    }
    const std::size_t entry =
        world >= 1 && static_cast<std::size_t>(world) <= paths->size() ? static_cast<std::size_t>(world - 1) : 0;
    const std::string path = (*paths)[entry];
    // The component may go while the load runs: only the handle is used after the wait.
    const engine::Ref<BoardResources> self(this);
    engine::ResourceRequest request = GetEngine().Resources().LoadAsync(path);
    co_await request;
    BoardResources* alive = self.Get();
    if (alive == nullptr || alive->IsDestroyPending()) {
        co_return;
    }
    alive->backgroundAsync = request.Get<engine::ObjectTemplate>();
    alive->m_loadedPath = path;
    if (!alive->backgroundAsync) {
        logging::Logger::Instance().Error("BoardResources: the background " + path + " is no template");
    }
    // The loading screen waits for the background; without one the battle shows
    // its board on the plain scene rather than staying behind the loading screen.
    shell::ManageScenes::UnLoadScene(shell::ManageScenes::k_loadingScene);
}

std::optional<engine::Color> BoardResources::GetBoardColor(int world) const {
    if (world < 0 || static_cast<std::size_t>(world) >= m_boardColors.size()) {
        logging::Logger::Instance().Error("BoardResources: no board colour for world " + std::to_string(world));
        return std::nullopt;
    }
    return m_boardColors[static_cast<std::size_t>(world)];
}

std::shared_ptr<engine::ObjectTemplate> BoardResources::GetBoardDecoration(int world) const {
    if (world < 0 || static_cast<std::size_t>(world) >= m_boardDecoration.size()) {
        logging::Logger::Instance().Error("BoardResources: no board decoration for world " + std::to_string(world));
        return nullptr;
    }
    return m_boardDecoration[static_cast<std::size_t>(world)];
}

void BoardResources::OnDestroy() {
    // Only the entry this component loaded is released: another entry may be
    // held by someone else.
    if (!m_loadedPath.empty()) {
        GetEngine().Resources().Release(m_loadedPath);
        m_loadedPath.clear();
    }
    backgroundAsync.reset();
}

}  // namespace board
