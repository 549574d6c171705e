/*
 * Keeps the running tally of what defeated enemies drop and shows each drop on screen. Start
 * empties the tally and finds the pictures and the drop template; DropAlienRewards then adds one
 * enemy's drop and creates its view, and LoseRewards throws the whole tally away.
 */
#include "battle/view/RewardManager.h"

#include <algorithm>

#include "battle/view/BattleTemplates.h"
#include "battle/view/DNAController.h"
#include "battle/view/DNAResources.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/ReferenceVault.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/ResourceRegistry.h"
#include "logging/Logger.h"

namespace battle {

std::unique_ptr<engine::Component> RewardManager::Clone() const { return std::make_unique<RewardManager>(*this); }

void RewardManager::RemapReferences(const engine::CloneMap& map) { m_dnaResources = map.Remap(m_dnaResources); }

void RewardManager::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_dnaResources);
}

void RewardManager::Start() {
    m_dnaTemporalReward.clear();
    m_alienTemporalReward.clear();
    // The registry must have woken by now for its table to be taken; otherwise the reference set
    // beforehand stays.
    if (const engine::Ref<ReferenceVault> vault = ReferenceVault::Instance()) {
        if (battle::DNAResources* resources = vault->DNAResources()) m_dnaResources = *resources;
    }
    if (!m_dnaTemplate) {
        m_dnaTemplate = GetEngine().Resources().Load<engine::ObjectTemplate>(BattleTemplates::k_dnaPickupPath);
    }
}

void RewardManager::LoseRewards() {
    m_dnaTemporalReward.clear();
    m_alienTemporalReward.clear();
}

void RewardManager::DropAlienRewards(GameAlienController& alien) {
    const board::ElementType element = alien.AlienType();
    // A new element starts at 0, so drops of 3 and then 2 of the same element give 5.
    m_dnaTemporalReward[element] += alien.OrbsToDrop;

    bool egg = false;
    const std::string& species = alien.SpecieName();
    // A species already in the list gives no second egg, and the profile is not looked up for it.
    if (alien.DropsAnEgg &&
        std::find(m_alienTemporalReward.begin(), m_alienTemporalReward.end(), species) ==
            m_alienTemporalReward.end()) {
        const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
        // With no profile or no species list, egg stays false.
        if (profile && profile->AvailableSpecies) {
            const std::vector<std::string>& available = *profile->AvailableSpecies;
            egg = std::find(available.begin(), available.end(), species) != available.end();
        }
        // Only a species whose egg is really shown is recorded; one that is not available leaves
        // no mark.
        if (egg) m_alienTemporalReward.push_back(species);
    }

    // The tally is already updated here, so a missing template costs only the picture, not the
    // count.
    if (!m_dnaTemplate) {
        logging::Logger::Instance().Warning("RewardManager: no drop view to show " + species + "'s drop");
        return;
    }
    engine::GameObject& view = GetEngine().Instantiate(*m_dnaTemplate, &alien.GetGameObject());
    if (auto* dna = view.GetComponent<DNAController>()) {
        const battle::DNAResources* resources = m_dnaResources.Get();
        // Without a resource table the view still gets the amount and the egg flag, with null for
        // the pictures.
        dna->SetDNA(alien.OrbsToDrop, resources != nullptr ? resources->GetDNASprites(element) : nullptr, egg);
    }
}

}  // namespace battle
