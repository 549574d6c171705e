#pragma once

#include <memory>

#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

namespace shell {
class TopBarManager;
}

namespace economy {

// The player level-up popup: the old and the new level, the new maximum energy when
// it grew, the new level's rewards from the game tables and what the level unlocks.
// The backend has granted the rewards already; the popup only lists them.
class LevelUpPopupManager : public shell::BaseComponent {
public:
    static constexpr int k_sortingOrder = 40;

    // Builds the (hidden) popup under `parent`, a child of a 1080 x 1920 reference
    // canvas: a shade, the panel with its texts, the two reward rows, the unlock
    // panel, a top bar and a close button.
    static LevelUpPopupManager& Build(engine::GameObject& parent);

    // Fills and shows the popup from the current profile's level.
    void ShowPopup();
    void ClosePopup();

    engine::Ref<engine::Label> m_previousLevelText, m_currentLevelText;
    engine::Ref<engine::GameObject> m_maxEnergyChanged;
    engine::Ref<engine::Label> m_newMaxEnergyAmount;
    engine::Ref<engine::GameObject> m_multipleRewardsContainer, m_singleRewardContainer;
    // A reward icon (an economy::ShopPackItem).
    std::shared_ptr<engine::ObjectTemplate> m_rewardItem;
    engine::Ref<engine::GameObject> m_unlock;
    engine::Ref<engine::Label> m_unlockText;
    engine::Ref<shell::TopBarManager> m_topBar;
    engine::Ref<engine::Button> m_closeButton;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace economy
