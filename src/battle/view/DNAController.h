#pragma once

#include <cstdint>
#include <memory>

#include "battle/view/DNAView.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "shell/BaseComponent.h"

namespace battle {

// Fills and plays the essence pickup of a defeated enemy.
class DNAController : public shell::BaseComponent {
public:
    // `amount` essences of `sprite`; with `eggDropped` the egg text shows too.
    void SetDNA(std::int32_t amount, std::shared_ptr<engine::Sprite> sprite, bool eggDropped);

    engine::Ref<DNAView> m_dnaView;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DNAController>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace battle
