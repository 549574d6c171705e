#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/CombatSnapshot.h"
#include "battle/rules/GameMode.h"
#include "battle/rules/GroupType.h"
#include "board/rules/ElementType.h"
#include "engine/Event.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace battle {

class GameAlienController;

// One side's row of creatures on the battlefield: built from snapshot
// entries, placed in a front and a back row, counting its deaths and holding
// the focused target. Its object's children are its creatures only.
class GameAlienGroup : public shell::BaseComponent {
public:
    using AlienList = std::vector<engine::Ref<GameAlienController>>;

    void SetAlienTemplates(std::shared_ptr<const engine::ObjectTemplate> allyTemplate,
                           std::shared_ptr<const engine::ObjectTemplate> enemyTemplate);
    // Builds the row (allies) or brings it to the entries' length reusing the
    // creatures it has (enemies, whose body and energy bar taps call `onTap`),
    // loads creature i from entry i and places it.
    void Initialize(const std::vector<AlienSnapshot>& aliens, GameMode mode,
                    std::function<void(GameAlienController&)> onTap = {});

    // A new list of the alive creatures, in order.
    std::vector<GameAlienController*> Aliens() const;
    const AlienList& AllAliens() const { return m_gameAlienControllers; }
    GameAlienController* FocusedAlien() const { return m_focusedAlien.Get(); }
    battle::GroupType GroupType() const { return m_groupType; }
    // Null for a position outside the row.
    GameAlienController* GetAlienAtPosition(std::int32_t pos) const;
    // -1 for a creature not in the row.
    std::int32_t GetAlienPosition(const GameAlienController* alien) const;
    std::vector<GameAlienController*> GetAlienControllers(board::ElementType type) const;
    bool IsAllGroupDead() const { return m_aliensDead == m_squadSize; }
    void SelectDeselectFocusedAlien(GameAlienController* alien);
    void SetFocusedAlien(GameAlienController* alien);
    // Counts a death; from the squad size on, every death raises OnAllAliensDied.
    void RefreshAlienDeads(GameAlienController& alien);
    void ActivateAllAliens();
    void ResetRoundAliens();
    void ResetAlienDeads();
    void StopFanfare();
    // The sounds, by creature: played only when given and sound effects are on.
    void PlayGroupAllyVictory(const std::map<const GameAlienController*, std::string>* sounds);
    void DestroyAlienObjects();

    std::int32_t AliensDead() const { return m_aliensDead; }
    std::int32_t SquadSize() const { return m_squadSize; }

    engine::Event<battle::GroupType> OnAllAliensDied;
    // Kept for the drop of a killed enemy; the row itself never raises it
    // (the drop's numbers are set only after the killing hit is handled).
    engine::Event<GameAlienController&> OnEnemyAlienDie;
    battle::GroupType m_groupType = battle::GroupType::Ally;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    AlienList m_gameAlienControllers;
    std::int32_t m_aliensDead = 0;
    std::int32_t m_squadSize = 0;
    engine::Ref<engine::GameObject> m_rectTransform;
    engine::Ref<GameAlienController> m_focusedAlien;
    std::shared_ptr<const engine::ObjectTemplate> m_allyAlienTemplate;
    std::shared_ptr<const engine::ObjectTemplate> m_enemyAlienTemplate;
};

}  // namespace battle
