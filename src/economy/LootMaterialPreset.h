#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Image;
}

namespace economy {

class CurrencyMaterialPresets;

// Colours the icon image beside it by the material of its resource.
class LootMaterialPreset : public shell::BaseComponent {
public:
    // The image's material becomes the preset the game tables' "CurrencyMaterials"
    // give the name ("Default" when they name none); m_currencyName, when set,
    // replaces the given name.
    void ApplyPreset(std::string_view currencyName);

    std::string m_currencyName;
    std::shared_ptr<CurrencyMaterialPresets> m_currencyMaterialPresets;
    engine::Ref<engine::Image> m_image;

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace economy
