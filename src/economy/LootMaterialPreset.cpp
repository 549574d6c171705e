/*
 * Picks an icon's material by resource name, going from the name to a preset name through the game
 * tables and from there to a material. Start applies a name set on the component itself; otherwise
 * a caller supplies one through ApplyPreset.
 */
#include "economy/LootMaterialPreset.h"

#include "data/GameTables.h"
#include "data/PropsData.h"
#include "economy/CurrencyMaterialPresets.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"

namespace economy {

void LootMaterialPreset::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_currencyMaterialPresets);
    fields.Reference(m_image);
}

void LootMaterialPreset::Start() {
    if (!m_currencyName.empty()) ApplyPreset(m_currencyName);
}

void LootMaterialPreset::ApplyPreset(std::string_view currencyName) {
    const std::string name = m_currencyName.empty() ? std::string(currencyName) : m_currencyName;
    std::string preset = "Default";
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    // "Default" stands when the tables are not there, lack this section or have no entry for the
    // name.
    if (tables && tables->CurrencyMaterials.Has()) {
        if (const std::string* named = tables->CurrencyMaterials->FindValue(name)) preset = *named;
    }
    // An unset m_image falls back to the Image on the same object.
    engine::Image* image = m_image.Get() ? m_image.Get() : GetGameObject().GetComponent<engine::Image>();
    if (image == nullptr || !m_currencyMaterialPresets) return;
    image->SetMaterial(m_currencyMaterialPresets->GetPreset(preset));
}

}  // namespace economy
