#pragma once

#include <map>
#include <memory>

#include "battle/rules/GameAlienModel.h"
#include "board/rules/ElementType.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/widgets/RebuildLayout.h"

namespace battle {

// The creature card's content: name, level, energy, attack, ultimate and, for
// an enemy, the element that beats it.
class AlienTooltipView : public engine::Component {
public:
    AlienTooltipView();

    // Fills the card from a creature's numbers. False, logged, when the
    // catalogue does not know the creature's species (a creature from a PvP
    // server's tables): there is no card to show then, and nothing changed.
    bool FillAlienData(const GameAlienModel& alienData);

    engine::Ref<engine::Label> m_nameText;
    engine::Ref<engine::Label> m_level;
    engine::Ref<engine::Label> m_energyText;
    engine::Ref<engine::Label> m_attackText;
    engine::Ref<engine::Label> m_ultCostText;
    engine::Ref<engine::Label> m_ultPowerText;
    engine::Ref<engine::Label> m_ultTypeText;
    engine::Ref<engine::Label> m_ultSpeedText;
    // The weakness icon, the creature's own element and its ultimate's kind.
    engine::Ref<engine::Image> m_elementSprite;
    engine::Ref<engine::Image> m_tittleElementSprite;
    engine::Ref<engine::Image> m_ultimateImage;
    std::shared_ptr<engine::Sprite> m_attackAreaSprite;
    std::shared_ptr<engine::Sprite> m_attackSingleSprite;
    std::shared_ptr<engine::Sprite> m_healAreaSprite;
    std::shared_ptr<engine::Sprite> m_healSingleSprite;
    engine::Ref<shell::RebuildLayout> m_rebuildLayout;
    // Each element and the element that beats it.
    std::map<board::ElementType, board::ElementType> ElementCounter;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AlienTooltipView>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace battle
