#pragma once

#include <cstdint>
#include <memory>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/BaseComponent.h"

namespace battle {

// The essence pickup a defeated enemy drops: its sprite, its amount ("x 3")
// and the egg text. It falls onto its place, shows its amount and hides.
class DNAView : public shell::BaseComponent {
public:
    // Local height the pickup falls to, in canvas units, and the fall in seconds.
    static constexpr float k_fellYposition = -100.f;
    static constexpr float k_fellDuration = 0.5f;
    // The egg text's fade and growth, in seconds.
    static constexpr float k_eggTextDuration = 0.5f;

    void SetAmountOfDNA(std::int32_t amount);
    void SetSprite(std::shared_ptr<engine::Sprite> sprite);
    // Falls to (0, k_fellYposition) with a bounce, then fades the amount in;
    // hidden once both are done.
    void FellAndRebound();
    // Fades the egg text in and grows it to full size.
    void ShowEggText();

    engine::Ref<engine::Image> m_dnaImage;
    engine::Ref<engine::Label> m_amountText;
    engine::Ref<engine::Label> m_eggText;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DNAView>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace battle
