/*
 * Makes the default set of named loot-icon materials and looks them up by name through a map that
 * the first lookup builds from the list.
 */
#include "economy/CurrencyMaterialPresets.h"

#include "logging/Console.h"

namespace economy {

std::shared_ptr<CurrencyMaterialPresets> CurrencyMaterialPresets::MakeDefault() {
    std::vector<CurrencyMaterial> materials;
    for (const char* name : {"Default", "MAT_Currency_Gems", "MAT_Currency_Food", "MAT_Currency_MetalKeys",
                             "MAT_Currency_DiamondKeys"}) {
        materials.push_back(CurrencyMaterial{name, std::make_shared<engine::Material>(name)});
    }
    return std::make_shared<CurrencyMaterialPresets>(std::move(materials));
}

std::shared_ptr<engine::Material> CurrencyMaterialPresets::GetPreset(std::string_view materialDict) {
    if (!m_built) {
        // The map is filled once, so entries added to m_materials after the first lookup are not
        // found; of two entries with the same name, emplace keeps the first.
        for (const CurrencyMaterial& entry : m_materials) m_materialsDict.emplace(entry.MaterialName, entry.Material);
        m_built = true;
    }
    if (const auto found = m_materialsDict.find(materialDict); found != m_materialsDict.end()) return found->second;
    logging::Console::WriteLine("Could not find preset " + std::string(materialDict));
    const auto fallback = m_materialsDict.find("Default");
    return fallback != m_materialsDict.end() ? fallback->second : nullptr;
}

}  // namespace economy
