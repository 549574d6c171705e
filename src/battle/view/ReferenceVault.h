#pragma once

#include <memory>

#include "battle/view/DNAResources.h"
#include "battle/view/GameAlienResources.h"
#include "battle/view/InGameTextManager.h"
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

    GameAlienResources* AlienResources() const { return m_alienResources.Get(); }
    board::OrbResources* OrbResources() const { return m_orbResources.Get(); }
    battle::InGameTextManager* InGameTextManager() const { return m_inGameTextManager.Get(); }
    battle::DNAResources* DNAResources() const { return m_dnaResources.Get(); }

    engine::Ref<GameAlienResources> m_alienResources;
    engine::Ref<board::OrbResources> m_orbResources;
    engine::Ref<battle::InGameTextManager> m_inGameTextManager;
    engine::Ref<battle::DNAResources> m_dnaResources;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ReferenceVault>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace battle
