/*
 * Fills a loot entry's icon, amount text and name from a resource name. Both Init overloads send
 * the text through SetTexts and the name through SetSprite, which turns it into an index of
 * m_resourcesSprites; the numeric one also formats the number and hands the name to the material
 * preset.
 */
#include "economy/LootItem.h"

#include "economy/LootMaterialPreset.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "logging/Console.h"

namespace economy {
namespace {

// The position in this list is the index into m_resourcesSprites, so the two must keep the same
// order: a name added or moved here needs the same change in the sprites.
constexpr std::string_view k_resourceSpritePositions[] = {
    "Food", "Gems", "MetalKeys", "DiamondKeys", "FireEssence", "WaterEssence",
    "PlantEssence", "LightEssence", "ShadowEssence", "Energy", "Trophies",
};

}  // namespace

void LootItem::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_Sprite);
    fields.List(m_resourcesSprites);
}

int LootItem::SpritePosition(std::string_view name) {
    for (std::size_t i = 0; i < std::size(k_resourceSpritePositions); ++i) {
        if (k_resourceSpritePositions[i] == name) return static_cast<int>(i);
    }
    return -1;
}

void LootItem::SetTexts(const std::string& text, bool show) {
    for (const engine::Ref<engine::Label>* label : {&m_amountText, &m_amountTextShadow}) {
        if (engine::Label* held = label->Get()) {
            held->SetText(text);
            // `show` only turns labels on; false leaves a hidden label hidden and a visible one
            // visible.
            if (show) held->GetGameObject().SetActive(true);
        }
    }
}

void LootItem::SetSprite(std::string_view name) {
    const int index = SpritePosition(name);
    // A known name can still lie past the end of a shorter sprite list: "Trophies" is 10 and needs
    // eleven sprites. On either failure the image keeps the sprite it had.
    if (index < 0 || static_cast<std::size_t>(index) >= m_resourcesSprites.size()) {
        logging::Console::WriteLine("Could not find " + std::string(name));
        return;
    }
    if (engine::Image* image = m_Sprite.Get()) image->SetSprite(m_resourcesSprites[static_cast<std::size_t>(index)]);
}

void LootItem::Init(std::string_view name, std::int32_t amount, bool show) {
    std::string text;
    if (amount > 0) {
        text = "x" + std::to_string(amount);
    } else if (amount < 0) {
        text = std::to_string(amount);
    }
    SetTexts(text, show);
    m_amount = amount;
    m_name = std::string(name);
    if (LootMaterialPreset* preset = m_materialPreset.Get()) preset->ApplyPreset(name);
    SetSprite(name);
}

void LootItem::Init(std::string_view name, std::string_view amount, bool show) {
    SetTexts(std::string(amount), show);
    m_name = std::string(name);
    SetSprite(name);
}

engine::Label* LootItem::GetText() const { return m_amountText.Get(); }

engine::Image* LootItem::GetImage() const { return m_Sprite.Get(); }

}  // namespace economy
