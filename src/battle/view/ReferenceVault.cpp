/*
 * Publishes the scene's shared resource tables through a slot in the engine's services. Awake
 * writes the component into the slot and Instance reads it back, so callers get nothing until a
 * registry has woken.
 */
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
    // Without a current engine there is no slot to read, so callers must be ready for an empty
    // reference.
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    return engine->Services().Get<ReferenceVaultSlot>().vault;
}

// A later registry simply replaces the earlier one in the slot.
void ReferenceVault::Awake() { GetEngine().Services().Get<ReferenceVaultSlot>().vault = this; }

void ReferenceVault::RemapReferences(const engine::CloneMap& map) {
    m_alienResources = map.Remap(m_alienResources);
    m_orbResources = map.Remap(m_orbResources);
    m_inGameTextManager = map.Remap(m_inGameTextManager);
    m_dnaResources = map.Remap(m_dnaResources);
}

void ReferenceVault::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_alienResources);
    fields.Reference(m_orbResources);
    fields.Reference(m_inGameTextManager);
    fields.Reference(m_dnaResources);
}

}  // namespace battle
