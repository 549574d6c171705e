#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/LootRecords.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "engine/tween/AnimationCurve.h"
#include "shell/BaseComponent.h"

namespace data {
struct ProfileData;
}

namespace engine {
class Button;
class Canvas;
class GameObject;
class Label;
class ParticleSystem;
class SkeletonGraphic;
}  // namespace engine

namespace shell {
class TopBarManager;
}

namespace economy {

class ClaimLootPopup;

// The chest-opening popup: a chest waits on screen (a static picture that shakes and
// jumps, or an animated chest), opens on a tap or after k_timeToOpen, plays its
// opening and hands the loot to the claim popup it carries. Closing runs the close
// action and destroys the popup's object.
class LootBoxPopupManager : public shell::BaseComponent {
public:
    using Action = std::function<void()>;

    static constexpr float k_timeToOpen = 5.f;  // seconds
    static constexpr int k_sortingOrder = 45;

    // Builds the (hidden) popup with a static chest under `parent`, a child of a
    // 1080 x 1920 reference canvas.
    static LootBoxPopupManager& Build(engine::GameObject& parent);
    // The same popup as a template: each instance is one popup (hidden until shown)
    // that goes, root and all, when it closes.
    static std::shared_ptr<engine::ObjectTemplate> MakeTemplate();

    // The callbacks may be empty; the egg ones reach the claim popup.
    void ShowPopup(const data::Loot& lootBox, Action onClose, Action pvpOnOpenEgg = {}, Action pvpOnEndOpenEgg = {});
    // Opens the chest (the chest's button and the auto-open); once only.
    void ShowLoot();
    void ClosePopup();
    // The popup's own top bar shows `profileData` (the profile before the loot).
    void SetCustomTopBar(std::shared_ptr<data::ProfileData> profileData);
    shell::TopBarManager* GetTopBar() const { return m_topBar.Get(); }
    // The static chest's stage is shown.
    bool isActive() const;
    bool IsOpen() const { return m_isOpen; }

    engine::Ref<engine::GameObject> m_parent;
    engine::Ref<engine::Button> m_box, m_closeButton;
    engine::Ref<engine::GameObject> m_openChest, m_chestVFX;
    engine::Ref<engine::ParticleSystem> m_opening;
    engine::Ref<ClaimLootPopup> m_claimPopup;
    engine::Ref<shell::TopBarManager> m_topBar;
    engine::Ref<engine::Canvas> m_barCanvas, m_lootCanvas;
    std::vector<engine::Ref<engine::GameObject>> m_stars;
    engine::Ref<engine::Label> m_levelCompleted;
    engine::AnimationCurve jump_01, jump_02;
    engine::Ref<engine::SkeletonGraphic> m_skeletonGraphic;
    std::string m_openAnimationName;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void BindCamera();
    static LootBoxPopupManager& Fill(engine::GameObject& root);
    engine::Routine ShakeLoop();
    engine::Routine ShowStars();
    engine::Routine AutoOpen();
    engine::Routine Claim();

    data::Loot m_lootBox;
    bool m_isOpen = false;
    bool m_closed = false;
    engine::Vector3 m_chestPosition{};
    engine::Vector2 m_chestRect{};
    Action m_onClose, m_pvpOnOpenEgg, m_pvpOnEndOpenEgg;
};

}  // namespace economy
