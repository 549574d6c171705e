#pragma once

#include <memory>
#include <vector>

#include "board/rules/ElementType.h"
#include "engine/ObjectTemplate.h"
#include "engine/Sprite.h"
#include "engine/tween/Color.h"
#include "shell/BaseComponent.h"

namespace battle {

// The battle scene's per-element looks of its creatures, each list indexed by
// element (Fire to Shadow). An element outside a list (Count, from a colour
// the tables do not know) answers white or no sprite instead of reading past it.
class GameAlienResources : public shell::BaseComponent {
public:
    void Init() {}

    engine::Color GetTypeColor(board::ElementType type) const;
    std::shared_ptr<engine::Sprite> GetTypeSprite(board::ElementType type) const;
    std::shared_ptr<engine::Sprite> GetLifeBarSprite(board::ElementType type) const;
    std::shared_ptr<engine::Sprite> GetAlienLevelSprite(board::ElementType type) const;

    std::vector<engine::Color> m_alienColor;
    std::vector<std::shared_ptr<engine::Sprite>> m_alienTypeSprites;
    std::vector<std::shared_ptr<engine::Sprite>> m_alienLifeBar;
    std::vector<std::shared_ptr<engine::Sprite>> m_alienLevelSprite;
    // Heal effects per element; the battle does not read them.
    std::vector<std::shared_ptr<const engine::ObjectTemplate>> m_heal;
    std::vector<std::shared_ptr<const engine::ObjectTemplate>> m_focusHeal;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<GameAlienResources>(*this); }

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace battle
