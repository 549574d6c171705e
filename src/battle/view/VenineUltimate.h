#pragma once

#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/effects/ParticleSystem.h"
#include "shell/BaseComponent.h"

namespace battle {

// A main burst, then its sub-systems one after another in a new order at
// each use. Restarts each time the effect object is shown.
class VenineUltimate : public shell::BaseComponent {
public:
    engine::Ref<engine::ParticleSystem> m_principalParticleSystem;
    float m_preTime = 0.15f;  // seconds from the main burst to the first sub-system
    std::vector<engine::Ref<engine::ParticleSystem>> m_subSystems;
    float m_timeBetweenSusbSystems = 0.15f;  // seconds

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void OnEnable() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine PlaySubSystems();
};

}  // namespace battle
