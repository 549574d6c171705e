#include "battle/view/ReferenceVault.h"

#include "engine/CloneMap.h"
#include "engine/Engine.h"

namespace battle {
namespace {

// One per engine, so two engines in one process (tests) never share a registry.
struct ReferenceVaultSlot {
    engine::Ref<ReferenceVault> vault;
};

}  // namespace

engine::Ref<ReferenceVault> ReferenceVault::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    return engine->Services().Get<ReferenceVaultSlot>().vault;
}

void ReferenceVault::Awake() { GetEngine().Services().Get<ReferenceVaultSlot>().vault = this; }

void ReferenceVault::RemapReferences(const engine::CloneMap& map) { m_orbResources = map.Remap(m_orbResources); }

void ReferenceVault::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_orbResources);
}

}  // namespace battle
