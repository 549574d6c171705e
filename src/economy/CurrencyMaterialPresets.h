#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"
#include "engine/ui/Material.h"

namespace economy {

struct CurrencyMaterial {
    std::string MaterialName;
    std::shared_ptr<engine::Material> Material;
};

// The colourings of the loot icons by preset name; "Default" is expected among them.
class CurrencyMaterialPresets : public engine::Asset {
public:
    static constexpr const char* k_path = "CurrencyMaterialPresets";

    explicit CurrencyMaterialPresets(std::vector<CurrencyMaterial> materials)
        : engine::Asset(k_path), m_materials(std::move(materials)) {}

    // "Default" and one material per preset the game tables name ("MAT_Currency_Gems", ...).
    static std::shared_ptr<CurrencyMaterialPresets> MakeDefault();

    // The preset's material; an unknown name writes "Could not find preset " and the
    // name and gives "Default" (null when even that is missing).
    std::shared_ptr<engine::Material> GetPreset(std::string_view materialDict);

    std::vector<CurrencyMaterial> m_materials;

private:
    std::map<std::string, std::shared_ptr<engine::Material>, std::less<>> m_materialsDict;
    bool m_built = false;
};

}  // namespace economy
