/*
 * Shows one reward as a picture with an amount text. Init decides from the number of underscores
 * in the name whether it is a creature or a plain resource, and passes the picture to
 * SetAlienSprite or SetSprite.
 */
#include "economy/ShopPackItem.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "modes/Helper.h"

namespace economy {

void ShopPackItem::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_Sprite);
    fields.List(alienStars);
}

void ShopPackItem::Init(std::string_view name, std::int32_t amount, std::string_view preText) {
    std::string text;
    const std::size_t first = name.find('_');
    const std::size_t second = first == std::string_view::npos ? first : name.find('_', first + 1);
    // Two underscores mark a creature. For "a_b_cat_d" they stand at 1 and 3 and the third at 7,
    // so substr(4, 7 - 3 - 1) gives "cat"; without a third underscore the rest of the name is
    // taken. "IMG_Gems" has only one and is used whole as a picture name.
    if (second != std::string_view::npos) {
        const std::size_t third = name.find('_', second + 1);
        SetAlienSprite(name.substr(second + 1, third == std::string_view::npos ? third : third - second - 1));
    } else {
        SetSprite(name);
        if (amount != 0) text = std::string(preText) + modes::Helper::AddSpaceForThousands(amount);
    }
    // Written in both cases, so an empty text clears what an earlier Init left.
    if (engine::Label* label = m_amountText.Get()) label->SetText(text);
    m_amount = amount;
}

void ShopPackItem::SetSprite(std::string_view name) {
    if (engine::Image* image = m_Sprite.Get()) {
        image->SetSprite(std::make_shared<engine::Sprite>(std::string(name), nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f}));
    }
    for (const engine::Ref<engine::GameObject>& star : alienStars) {
        if (engine::GameObject* object = star.Get()) object->SetActive(false);
    }
}

void ShopPackItem::SetAlienSprite(std::string_view name) {
    // The portrait of the species; its rarity stars come with the collection screens.
    if (engine::Image* image = m_Sprite.Get()) {
        image->SetSprite(std::make_shared<engine::Sprite>(std::string(name), nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f}));
    }
}

}  // namespace economy
