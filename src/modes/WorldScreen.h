#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/ResourceRegistry.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class HorizontalScrollSnap;
}  // namespace engine

namespace shell {
class BottonBarMenu;
}

namespace modes {

class MatchPopupController;
class MatchPopupView;
class StagesScreen;
class WorldItem;

// The world map of the "WorldMap" scene: a pager of world cards, a saga map per
// world and the prefight popup. A node starts its level with "StartLevel"; the reply
// describes the next match and opens the prefight once the world's background has
// loaded.
class WorldScreen : public shell::BaseComponent {
public:
    // Opens a reached world's saga map; a world beyond the current one does nothing.
    void LoadStage(int world);
    // The saga map of the world whose card the pager shows.
    void LoadCurrentStage();
    // The saga maps' node action.
    void PlayPVE(int world, int mission);
    // mission -1: the profile's current world and node.
    void PlayAgainstCPU(const std::string& type, int world, int mission);
    // The prefight's close action: may offer the notification permission popup.
    void CheckLives();
    // Fills the cards for the player's current world: one per world and the
    // coming-soon card.
    void LoadWorlds(int currentWorld);

    // The "StartLevel" reply: the server's profile becomes current; a level it can
    // describe becomes the next match and opens the prefight.
    void OnStartLevelReply(bool error, const std::string& reply, const std::string& trigger);

    const engine::ResourceRequest& PrefightHandle() const { return prefightHandle; }

    engine::Ref<engine::HorizontalScrollSnap> m_scrollSnap;
    std::vector<engine::Ref<WorldItem>> m_worlds;
    std::vector<engine::Ref<StagesScreen>> m_stagesScreen;
    engine::Ref<MatchPopupController> m_matchPopup;
    std::shared_ptr<engine::ObjectTemplate> m_livesRequestPopup, m_titanRequestPopup;
    std::vector<engine::Ref<engine::GameObject>> m_worldScreenVfx;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine loadTopAddressableAndThenShowPopup(int lives);
    engine::Routine ShowBackgroundWhenLoaded(engine::ResourceRequest handle, engine::Ref<MatchPopupView> view);
    engine::Routine CheckLoadNode();
    void OfferPermission(const std::shared_ptr<engine::ObjectTemplate>& popup, const std::string& trigger);

    engine::Ref<shell::BottonBarMenu> m_bottomBar;
    bool m_started = false;
    engine::ResourceRequest prefightHandle;
};

}  // namespace modes
