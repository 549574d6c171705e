#pragma once

#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SpriteMaskInteraction.h"
#include "shell/BaseComponent.h"

namespace board {

// A group of particle systems played together; with `disable` the object
// switches itself off once every one of them has stopped.
class VfxElement : public shell::BaseComponent {
public:
    // Plays each system of the list that still exists.
    void Play(bool disable);
    void SetMaskInteraction(engine::SpriteMaskInteraction interaction);
    const std::vector<engine::Ref<engine::ParticleSystem>>& GetParticleSystems() const { return m_particleSystems; }

    // Filled on the template.
    std::vector<engine::Ref<engine::ParticleSystem>> m_particleSystems;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<VfxElement>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine DisableOnEnd();
};

}  // namespace board
