#pragma once

#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/effects/ParticleSystem.h"
#include "shell/BaseComponent.h"

namespace battle {

// Splashes one after another in a new order at each use. Restarts each time
// the effect object is shown.
class WaterUltimate : public shell::BaseComponent {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> m_waterSplashes;
    float m_timeBetweenSplashes = 0.15f;  // seconds

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void OnEnable() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine PlaySplashes();
};

}  // namespace battle
