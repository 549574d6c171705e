#pragma once

#include <memory>

#include "board/view/OrbResources.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace battle {

// The battle scene's registry of shared presentation resources: the board,
// creatures, texts and rewards find the scene's tables through it.
class ReferenceVault : public shell::BaseComponent {
public:
    // The registry created last in the current engine; none before any and
    // none once it has been destroyed.
    static engine::Ref<ReferenceVault> Instance();

    board::OrbResources* OrbResources() const { return m_orbResources.Get(); }

    engine::Ref<board::OrbResources> m_orbResources;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ReferenceVault>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace battle
