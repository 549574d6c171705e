#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/rules/ElementType.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class ObjectTemplate;
}  // namespace engine

namespace battle {

class DNAResources;
class GameAlienController;

// What defeated enemies drop, shown only: essences of the enemy's element and, at most
// once per species in a battle, an egg of a species the player may still unlock. The
// real loot comes from the server at the end of the match.
class RewardManager : public shell::BaseComponent {
public:
    // The drop view (a DNAController) and the battle's essence pictures; without a
    // template the battle templates' essence pickup is used.
    std::shared_ptr<const engine::ObjectTemplate> m_dnaTemplate;
    engine::Ref<DNAResources> m_dnaResources;

    const std::map<board::ElementType, std::int32_t>& DnaTemporalReward() const { return m_dnaTemporalReward; }
    const std::vector<std::string>& AlienTemporalReward() const { return m_alienTemporalReward; }

    void DropAlienRewards(GameAlienController& alien);
    void LoseRewards();

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    std::map<board::ElementType, std::int32_t> m_dnaTemporalReward;
    std::vector<std::string> m_alienTemporalReward;
};

}  // namespace battle
