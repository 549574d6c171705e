#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

namespace shell {
class BottonBarMenu;
}

namespace modes {

class NodeController;
class TileNodeController;

// A world's saga map: a vertical path of numbered nodes on tiles of five, a start
// tile at the bottom and a finish tile with the world's boss at the top. Shows the
// stars won, the node numbers counted across worlds, the current node and the
// locked ones after it; a reachable node or Play starts that node's level through
// the action the world map hands in.
class StagesScreen : public shell::BaseComponent {
public:
    using ButtonAction = std::function<void(int world, int node)>;
    static constexpr int k_nodesInATile = 5;

    // Builds the map of a world once.
    void GenerateWorld(int worldIndex, shell::BottonBarMenu* pBottomBar);
    // `stage`: the node to show (the current node of the current world, else the
    // count of the world's progress entries).
    void LoadWorld(int stage, bool isCurrentWorld, int world, ButtonAction buttonAction);
    // With world -1 (quest maps) the numbers start at 1 and the stars are none.
    void ShowUnlockedStages(int currenstage, int world, bool isCurrentWorld);
    // Brings the tile of a node (from 1) to the middle of the viewport; a node
    // outside the map is taken as the nearest one.
    void LoadCurrentStage(int currenstage);
    // The number shown on the world's first node.
    static int GetStartNode(int world);
    void OnSagaMapClicked();
    void BackToWorldScreen();

    const std::vector<engine::Ref<NodeController>>& Stages() const { return m_stages; }
    const std::vector<engine::Ref<TileNodeController>>& NodeTiles() const { return m_nodeTiles; }
    bool Generated() const { return m_generated; }
    int WorldIndex() const { return m_worldIndex; }

    std::vector<std::shared_ptr<engine::ObjectTemplate>> m_NodeTileTemplate;
    std::shared_ptr<engine::ObjectTemplate> m_StartNodeTileTemplate;
    std::shared_ptr<engine::ObjectTemplate> m_FinishNodeTileTemplate;
    engine::Ref<engine::GameObject> m_worldContent;
    engine::Ref<engine::Label> m_worldNameText, m_stageProgressionText;
    engine::Ref<engine::Button> m_playButton, m_backButton;
    std::shared_ptr<engine::Sprite> m_currentStage, m_currentStageHighlighted, m_completedStage, m_lockedStage;

    // The lobby's side panel beside the world cards; an open map hides it.
    static constexpr std::string_view k_sidePanel = "LeftPanel";

protected:
    void OnEnable() override;
    void OnDisable() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    TileNodeController* MakeTile(const engine::ObjectTemplate& source);
    engine::GameObject* SidePanel() const;

    std::vector<engine::Ref<NodeController>> m_stages;
    std::vector<engine::Ref<TileNodeController>> m_nodeTiles;
    bool m_generated = false;
    engine::Ref<shell::BottonBarMenu> m_bottonBar;
    int m_worldIndex = 0;
    // The side panel was shown when this map opened, so closing shows it again.
    bool m_hidSidePanel = false;
};

}  // namespace modes
