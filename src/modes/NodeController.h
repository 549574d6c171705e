#pragma once

#include <memory>
#include <vector>

#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/tween/Color.h"
#include "shell/BaseComponent.h"

namespace data {
struct SimpleLevelData;
}

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace modes {

// One numbered node of a stage map: its look (reached, current with a pulsing
// highlight and effect, locked), its stars and, on quest maps, its egg or boss.
class NodeController : public shell::BaseComponent {
public:
    engine::Button* Button() const;
    // Star i (from 0) shows exactly when i < number.
    void ShowStars(int number);
    // The node's image; ends the current look.
    void SetSprite(std::shared_ptr<engine::Sprite> sprite);
    void SetCurrent(std::shared_ptr<engine::Sprite> normal, std::shared_ptr<engine::Sprite> highlighted);
    // The number, outlined and underlaid in the lock or the normal colour. Only this
    // label's own material changes, so other nodes keep their colours.
    void SetNodeNumber(int number, bool locked);
    void HideStars(bool hide);
    // The markers of a configured level: its quest egg ("loot") or its boss ("boss").
    void ShowStageInfo(const data::SimpleLevelData& data, bool completed);

    bool IsCurrent() const { return isCurrent; }

    engine::Ref<engine::Image> m_nodeImage, m_highlightImage;
    std::vector<engine::Ref<engine::GameObject>> m_stars;
    std::shared_ptr<engine::ObjectTemplate> m_currentVFXTemplate;
    engine::Ref<engine::Label> m_nodeNumber;
    engine::Color m_lockColor{0.35f, 0.35f, 0.4f, 1.f};
    engine::Color m_normalColor{0.55f, 0.25f, 0.05f, 1.f};
    engine::Ref<engine::GameObject> m_lootItem;
    engine::Ref<engine::GameObject> m_starsParent, m_noStarsParent, m_eggParent, m_boss;
    engine::Ref<engine::GameObject> m_currentVFX;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine CurrentRoutine();

    engine::Ref<engine::Button> m_button;
    bool isCurrent = false;
};

}  // namespace modes
