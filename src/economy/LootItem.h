#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "shell/BaseComponent.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace economy {

class LootMaterialPreset;

// One entry of the end-of-level loot list: a resource icon with its amount.
class LootItem : public shell::BaseComponent {
public:
    // The index of `m_resourcesSprites` a name draws with; -1 for names outside the
    // list ("Food" 0 ... "Trophies" 10).
    static int SpritePosition(std::string_view name);
    // "x3" for 3, "-3" for -3, "" for 0, in the text and its shadow (both shown when
    // `show`); the name's material and sprite. A name outside the list keeps the
    // template's sprite.
    void Init(std::string_view name, std::int32_t amount, bool show);
    // The same with a ready amount text and without the material.
    void Init(std::string_view name, std::string_view amount, bool show);

    engine::Label* GetText() const;
    std::int32_t GetAmount() const { return m_amount; }
    const std::string& GetName() const { return m_name; }
    engine::Image* GetImage() const;

    engine::Ref<engine::Image> m_Sprite;
    engine::Ref<engine::Label> m_amountText, m_amountTextShadow;
    std::vector<std::shared_ptr<engine::Sprite>> m_resourcesSprites;
    engine::Ref<LootMaterialPreset> m_materialPreset;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void SetTexts(const std::string& text, bool show);
    void SetSprite(std::string_view name);

    std::int32_t m_amount = 0;
    std::string m_name;
};

}  // namespace economy
