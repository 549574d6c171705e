#pragma once

#include <memory>
#include <vector>

#include "board/rules/ElementType.h"
#include "engine/Sprite.h"
#include "shell/BaseComponent.h"

namespace battle {

// The essence sprite of each element (Fire to Shadow), for the pickups that
// defeated enemies drop.
class DNAResources : public shell::BaseComponent {
public:
    // None (logged) for an element outside the list.
    std::shared_ptr<engine::Sprite> GetDNASprites(board::ElementType elementType) const;

    std::vector<std::shared_ptr<engine::Sprite>> m_dnaSprites;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DNAResources>(*this); }

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace battle
