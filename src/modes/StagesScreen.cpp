/*
 * Builds one world's saga map from tile templates and then fills it for the player. GenerateWorld
 * comes first: it lays out the tiles and flattens their nodes into m_stages, bottom to top, so
 * that index 0 is node 1. LoadWorld works on that list: it binds the taps, has ShowUnlockedStages
 * paint stars, numbers and locks, and scrolls through LoadCurrentStage. Leaving goes through the
 * bottom bar, and the enable and disable hooks hide and restore the lobby's side panel.
 */
#include "modes/StagesScreen.h"

#include <algorithm>
#include <exception>
#include <string>

#include "battle/view/AlienGenerator.h"
#include "board/rules/ElementType.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileQueries.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRebuilder.h"
#include "logging/Logger.h"
#include "modes/Helper.h"
#include "modes/NodeController.h"
#include "modes/TileNodeController.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/BottonBarMenu.h"
#include "shell/LocKit.h"

namespace modes {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

// Null when the Worlds table is absent or has no such world; callers treat that as a world of 0
// nodes with an empty name.
const data::WorldInfo* FindWorld(int world) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    if (!tables->Worlds.Has()) return nullptr;
    return tables->Worlds->FindValue(world);
}

int NodeCount(int world) {
    const data::WorldInfo* info = FindWorld(world);
    return info ? static_cast<int>(info->Nodes.size()) : 0;
}

// Clears before adding, so loading a map again leaves one listener on the button instead of
// stacking a second one. An empty action only clears.
void Rebind(engine::Button* button, std::function<void()> action) {
    if (button == nullptr) return;
    button->OnClick().RemoveAllListeners();
    if (action) button->OnClick().AddListener(std::move(action));
}

}  // namespace

void StagesScreen::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_worldContent);
    fields.Reference(m_currentStage);
    fields.Reference(m_currentStageHighlighted);
    fields.Reference(m_completedStage);
    fields.Reference(m_lockedStage);
}

// Null when the template's root carries no TileNodeController; the instance then still stands in
// the content but adds no nodes.
TileNodeController* StagesScreen::MakeTile(const engine::ObjectTemplate& source) {
    engine::GameObject& tile = GetEngine().Instantiate(source, m_worldContent.Get());
    return tile.GetComponent<TileNodeController>();
}

void StagesScreen::GenerateWorld(int worldIndex, shell::BottonBarMenu* pBottomBar) {
    // Stored before the m_generated check, so a repeated call can still hand in another bar while
    // the tiles stay as they are.
    if (pBottomBar != nullptr) m_bottonBar = *pBottomBar;
    if (m_generated) return;
    // Returning before m_generated is set lets a later call try again once the references are
    // there.
    if (m_worldContent.Get() == nullptr || !m_StartNodeTileTemplate || !m_FinishNodeTileTemplate) {
        Log().Error("StagesScreen: world " + std::to_string(worldIndex) + " has no tiles to build from");
        return;
    }
    m_generated = true;
    m_nodeTiles.clear();
    m_stages.clear();

    // The content stacks its children from the top down, so the tiles are made in the order
    // finish, full tiles, partial tile, start.
    engine::GameObject& finish = GetEngine().Instantiate(*m_FinishNodeTileTemplate, m_worldContent.Get());
    const int count = NodeCount(worldIndex);
    if (count >= k_nodesInATile && !m_NodeTileTemplate.empty()) {
        // With 23 nodes this makes 23 / 5 = 4 full tiles, taking the templates in turn; the other
        // 3 nodes go on the partial tile below them.
        for (int i = 0; i < count / k_nodesInATile; ++i) {
            const auto& source = m_NodeTileTemplate[static_cast<std::size_t>(i) % m_NodeTileTemplate.size()];
            if (TileNodeController* tile = MakeTile(*source)) m_nodeTiles.emplace_back(*tile);
        }
    }
    if (count % k_nodesInATile > 0) {
        if (TileNodeController* tile = MakeTile(*m_StartNodeTileTemplate)) {
            tile->RemoveUnnecessaryNodes(count % k_nodesInATile);
            m_nodeTiles.emplace_back(*tile);
        }
    }
    // Made from the top down but played from the bottom up: after the reversal the partial tile
    // leads. With 23 nodes it holds nodes 1 to 3, and the first full tile above it holds 4 to 8.
    std::reverse(m_nodeTiles.begin(), m_nodeTiles.end());
    for (const engine::Ref<TileNodeController>& tile : m_nodeTiles) {
        if (TileNodeController* held = tile.Get()) {
            for (const engine::Ref<NodeController>& node : held->Nodes()) m_stages.push_back(node);
        }
    }
    // The start of the path; its nodes are no play nodes.
    GetEngine().Instantiate(*m_StartNodeTileTemplate, m_worldContent.Get());

    if (engine::GameObject* bossHolder = finish.FindChild("CNT_Boss"); bossHolder != nullptr && !m_stages.empty()) {
        // The size of m_stages is the number of the last node, so the finish tile shows the boss
        // of the world's last stage.
        const data::AlienData boss = Helper::GetStageBoss(worldIndex, static_cast<int>(m_stages.size()));
        if (boss.Name && !boss.Name->empty()) {
            battle::AlienGenerator::InstantiateSkeletonGraphicIfExists(board::ElementType::Count, *boss.Name, 1,
                                                                       *bossHolder);
        }
    }
}

void StagesScreen::LoadWorld(int stage, bool isCurrentWorld, int world, ButtonAction buttonAction) {
    m_worldIndex = world;
    // In the current world nodes past `stage` get no action. In another world all get one, and
    // ShowUnlockedStages still disables those past `stage`.
    const int tappable = isCurrentWorld ? std::min<int>(stage, static_cast<int>(m_stages.size()))
                                        : static_cast<int>(m_stages.size());
    for (int j = 0; j < tappable; ++j) {
        NodeController* node = m_stages[static_cast<std::size_t>(j)].Get();
        if (node == nullptr) continue;
        // j is captured by value and counts from 0, while the action expects the node's number
        // within the world, hence j + 1.
        Rebind(node->Button(), [buttonAction, world, j] {
            if (buttonAction) buttonAction(world, j + 1);
        });
    }
    ShowUnlockedStages(stage, world, isCurrentWorld);
    // The callbacks outlive this call, so they hold a Ref and look the screen up when they run,
    // doing nothing if it is gone.
    engine::Ref<StagesScreen> self(*this);
    if (shell::BottonBarMenu* bar = m_bottonBar.Get()) {
        bar->OnOpenSagaMap([self] {
            if (StagesScreen* screen = self.Get()) screen->BackToWorldScreen();
        });
    }

    const data::WorldInfo* info = FindWorld(world);
    shell::LocKit& texts = shell::LocKit::Instance();
    if (engine::Label* name = m_worldNameText.Get()) name->SetText(info ? texts.Get("#" + info->WorldName) : "");
    if (engine::Label* progress = m_stageProgressionText.Get()) {
        int completed = 0;
        // If the progress lookup throws, the error is logged and the label shows 0 completed
        // nodes, so the rest of the map still loads.
        try {
            completed = data::PlayerProgressController::Instance().GetCompletedNodes(world);
        } catch (const std::exception& error) {
            Log().Error(std::string("StagesScreen: ") + error.what());
        }
        progress->SetText(texts.Get("#menu_world_stages_completed",
                                    {std::to_string(completed), std::to_string(NodeCount(world))}));
    }

    Rebind(m_backButton.Get(), [self] {
        if (StagesScreen* screen = self.Get(); screen != nullptr) {
            if (shell::BottonBarMenu* bar = screen->m_bottonBar.Get()) bar->OnSagaMapClicked();
        }
    });
    Rebind(m_playButton.Get(), [buttonAction, world, stage] {
        if (buttonAction) buttonAction(world, stage);
    });
    // In another world the node before the last; a world of one node shows that node.
    LoadCurrentStage(isCurrentWorld ? stage : std::max(1, static_cast<int>(m_stages.size()) - 1));

    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) {
        back->StoreBackAction([self] {
            if (StagesScreen* screen = self.Get()) screen->OnSagaMapClicked();
        });
    }
    const std::string number = std::to_string(world);
    shell::AnalyticsHooks::Action(GetEngine(), "section.sagamap.open." + number, "button.mainmenu.island." + number,
                                  "user");
}

void StagesScreen::ShowUnlockedStages(int currenstage, int world, bool isCurrentWorld) {
    // `number` runs across worlds and is only for display; stars and locks go by `position`, which
    // starts at 1 in each world.
    int number = world == -1 ? 1 : GetStartNode(world);
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    for (std::size_t i = 0; i < m_stages.size(); ++i, ++number) {
        NodeController* node = m_stages[i].Get();
        if (node == nullptr) continue;
        const int position = static_cast<int>(i) + 1;
        node->ShowStars(profile ? data::ProfileQueries::GetNodeStars(*profile, position, world) : 0);
        if (engine::Button* button = node->Button()) button->SetInteractable(true);
        // Every node is first set up as completed and enabled, then those past the current one are
        // turned back to locked, so a second call also corrects nodes painted earlier.
        node->SetSprite(m_completedStage);
        node->SetNodeNumber(number, position > currenstage);
        if (position > currenstage) {
            node->SetSprite(m_lockedStage);
            if (engine::Button* button = node->Button()) button->SetInteractable(false);
        }
    }
    // Runs after the loop, which would otherwise paint the completed sprite over the current node.
    // A `currenstage` outside the map highlights nothing.
    if (isCurrentWorld && currenstage >= 1 && currenstage <= static_cast<int>(m_stages.size())) {
        if (NodeController* current = m_stages[static_cast<std::size_t>(currenstage) - 1].Get()) {
            current->SetCurrent(m_currentStage, m_currentStageHighlighted);
        }
    }
}

int StagesScreen::GetStartNode(int world) {
    int start = 1;
    // If worlds 1 and 2 have 10 and 15 nodes, world 3 starts at 1 + 10 + 15 = 26. A world that is
    // not in the table adds 0.
    for (int earlier = 1; earlier < world; ++earlier) start += NodeCount(earlier);
    return start;
}

void StagesScreen::LoadCurrentStage(int currenstage) {
    engine::GameObject* content = m_worldContent.Get();
    if (content == nullptr || m_stages.empty()) return;
    engine::GameObject* viewport = content->Parent();
    // Freshly made tiles have no final positions until the layout has run, and the tile's position
    // is read below.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(viewport ? *viewport : *content);
    const int index = std::clamp(currenstage, 1, static_cast<int>(m_stages.size())) - 1;
    NodeController* node = m_stages[static_cast<std::size_t>(index)].Get();
    engine::GameObject* tile = node ? node->GetGameObject().Parent() : nullptr;
    if (tile == nullptr) return;
    // Moves the content down by the tile's height above its origin, then up by half the viewport.
    // A tile at 1350 in a viewport 1200 high, at scale 1, gives -1350 + 600 = -750. The result is
    // not clamped to the content's ends.
    const float y = -tile->LocalPosition().y * GetGameObject().LocalScale().x +
                    (viewport ? viewport->UiRectSize().y * 0.5f : 0.f);
    content->UiRect().anchoredPosition = {content->UiRect().anchoredPosition.x, y};
}

void StagesScreen::OnSagaMapClicked() {
    // Both buttons are unbound before the bar is told, so they cannot start a level or go back
    // again until LoadWorld binds them anew.
    Rebind(m_backButton.Get(), {});
    Rebind(m_playButton.Get(), {});
    if (shell::BottonBarMenu* bar = m_bottonBar.Get()) bar->OnSagaMapClicked();
}

void StagesScreen::BackToWorldScreen() { GetGameObject().SetActive(false); }

// Looks two levels up, from the map to its screen to the canvas, so the map must stay a direct
// child of the screen.
engine::GameObject* StagesScreen::SidePanel() const {
    const engine::GameObject* screen = GetGameObject().Parent();
    const engine::GameObject* canvas = screen != nullptr ? screen->Parent() : nullptr;
    return canvas != nullptr ? canvas->FindChild(k_sidePanel) : nullptr;
}

// The side panel's tabs would lie over the map's left column of nodes.
void StagesScreen::OnEnable() {
    engine::GameObject* panel = SidePanel();
    // Remembers whether the panel was showing, so that closing the map does not reveal one that
    // was already hidden.
    m_hidSidePanel = panel != nullptr && panel->ActiveSelf();
    if (m_hidSidePanel) panel->SetActive(false);
}

void StagesScreen::OnDisable() {
    if (!m_hidSidePanel) return;
    m_hidSidePanel = false;
    if (engine::GameObject* panel = SidePanel()) panel->SetActive(true);
}

}  // namespace modes
