#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace economy {

// One reward shown as a picture with an amount: a resource ("Gems", "FireEssence", an
// egg picture name) or a creature reward key of three or more "_" parts whose third
// part is the species.
class ShopPackItem : public shell::BaseComponent {
public:
    // The amount text is preText and the amount grouped in threes ("x2 500"), empty
    // for 0 and for a creature.
    void Init(std::string_view name, std::int32_t amount, std::string_view preText);
    // The picture named `name`; every star hidden.
    void SetSprite(std::string_view name);
    void SetAlienSprite(std::string_view name);
    std::int32_t GetAmount() const { return m_amount; }

    engine::Ref<engine::Image> m_Sprite;
    engine::Ref<engine::Label> m_amountText;
    std::vector<engine::Ref<engine::GameObject>> alienStars;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    std::int32_t m_amount = 0;
};

}  // namespace economy
