#pragma once

#include <vector>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace data {
struct ProfileData;
}

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace modes {

// One world card of the world map: the world's name, its stage and star progress,
// and a lock while the world is not reached. The card after the last world is the
// coming-soon card.
class WorldItem : public shell::BaseComponent {
public:
    // `index`: the world the card shows, from 1; `currentWorld`: the player's.
    void SetWorld(int index, int currentWorld, const data::ProfileData& profile);

    engine::Ref<engine::Button> m_worldButton;
    std::vector<engine::Ref<engine::Label>> m_worldTittle, m_worldTittleShadow;
    std::vector<engine::Ref<engine::Label>> m_worldProgressionStage, m_worldProgressionStars;
    engine::Ref<engine::Image> m_lock, m_vfx;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace modes
