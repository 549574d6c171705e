#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/GroupType.h"
#include "battle/rules/TurnSnapshot.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace battle {

// The turn panel of a battle: shows whose turn it is from a TurnSnapshot the battle
// controller gives it, covers the board while the enemy acts, lights the acting side's
// marker and turn light, keeps each side's swap lights and, in PvP, both players' names.
// It shows nothing of a turn until the first ChangeTurn.
class TurnManager : public shell::BaseComponent {
public:
    // Swap lights per side: the swaps of one PvP turn.
    static constexpr int k_swapLights = 2;
    static constexpr const char* k_greenLightSprite = "TurnLight_OrbPlant";
    static constexpr const char* k_redLightSprite = "TurnLight_OrbFire";

    // Builds "TurnPanel" under `canvas` (a child of a 1080 x 1920 reference canvas, y up,
    // positions from its centre): the board cover over the lower 800 units (hidden), a
    // strip just above the board with each side's marker (hidden), turn light and two
    // swap lights, and the two name bars at the top (hidden until ShowPlayerBars).
    static TurnManager& Build(engine::GameObject& canvas);

    TurnManager() = default;
    // A copy (of a template) has the references and the turn shown, no handlers.
    TurnManager(const TurnManager& other);

    // (acting side, turn, turn changed), raised by ChangeTurn.
    engine::Event<GroupType, std::int32_t, bool> OnTurnChange;

    engine::Ref<engine::GameObject> m_TurnPanel;
    engine::Ref<engine::GameObject> m_allyBar, m_enemyBar;
    engine::Ref<engine::GameObject> m_allyTurnPanel, m_enemyTurnPanel;
    std::vector<engine::Ref<engine::Image>> m_allyTurnMovements, m_enemyTurnMovements;
    engine::Ref<engine::Image> m_allySemaphore, m_enemySemaphore;
    engine::Ref<engine::Label> m_allyNickname, m_enemyNickname;
    std::shared_ptr<engine::Sprite> m_geenGemSprite, m_redGemSprite;

    GroupType CurrentPlayer() const { return m_currentPlayer; }
    const TurnSnapshot& Snapshot() const { return m_snapshot; }

    // Stored for the next ChangeTurn; nothing shows yet.
    void SetNewTurnSnapshot(const TurnSnapshot& turnSnapshot);
    void ChangeTurn();
    void LoadSnapshot(const TurnSnapshot& snapshotToLoad);
    void PanelOverBoard(bool show, bool ally, bool enemy);
    void ShowPlayerBars(const std::string& pAllyName, const std::string& pEnemyName);
    // The acting side's swap lights all on, the other side's all off.
    void ResetSemaphores();
    // PvP, from the rules side's swap count: with the turn changed the other side's
    // first two lights go off; otherwise, with fewer swaps left than `groupTurn` has
    // lights, light 0 shows and light `remainingSwaps` goes off.
    void SetTurnMovement(GroupType groupTurn, std::int32_t turn, std::int32_t remainingSwaps, bool turnChanged);

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    std::vector<engine::Ref<engine::Image>>& LightsOf(GroupType side);

    GroupType m_currentPlayer = GroupType::Ally;
    TurnSnapshot m_snapshot;
};

}  // namespace battle
