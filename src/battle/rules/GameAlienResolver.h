#pragma once

#include "battle/rules/CombatSnapshot.h"
#include "battle/rules/GameAlienModel.h"
#include "data/AlienConfig.h"
#include "json/OrderedMap.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace battle {

class BattleTables;
class Tavin;
class UltimateBaseResolver;

// One creature in battle. It owns its live model; every snapshot and every other reader
// gets a copy. The server runs the same rules in PvP, so each rounding here is exact.
class GameAlienResolver {
public:
    using Stats = std::optional<json::OrderedMap<std::string, std::string>>;

    explicit GameAlienResolver(Tavin& pTavin);
    GameAlienResolver(const GameAlienResolver&) = delete;
    GameAlienResolver& operator=(const GameAlienResolver&) = delete;

    // Builds the model from the game data: the stage in force at `level`, its stats at
    // that level with the entry's overrides, the bonus coins. Throws BattleError for data a
    // battle cannot start from.
    void LoadGameAlienController(const std::string& specieName, std::int32_t level, std::int32_t every,
                                 float cabronity, GroupType groupType, const Stats& stats, std::int32_t dadudErivi,
                                 bool isPve, const BattleTables& tables);
    // The model becomes a copy of `model` (a creature loaded from a snapshot).
    void LoadGameAlienController(const GameAlienModel& model);

    // The stage in force at a 0-based level: the first stage, then each later stage, in
    // list order, whose LevelEvolve is at most the level itself (the catalogue's own
    // lookup compares with LevelEvolve - 1; the battle does not). Throws BattleError for an
    // unknown or ambiguous species.
    static data::AlienConfig GetAlienConfig(const std::string& specieName, std::int32_t level,
                                            const BattleTables& tables);

    GameAlienModel& GetGameAlienModel() { return m_gameAlienModel; }
    const GameAlienModel& GetGameAlienModel() const { return m_gameAlienModel; }
    // A fresh snapshot with the rewards, not marked as having used its ultimate.
    AlienSnapshot GetSnapshot() const;

    // Takes life (it may go below 0); the creature dies once, the first time life reaches
    // 0 or less, and then raises OnAlienDie.
    void ReceiveDamage(std::int32_t lifePoints);
    // Gives life up to the full life; never revives.
    void HealAlien(std::int32_t lifePoints);
    // Magic from matched orbs, capped at the mana; no alive test (the caller makes it).
    void CollectOrb(std::int32_t orbsCount);
    // Magic absorbed when hit in PvE: a gain that would fill the mana fills it only once,
    // and not at all for a dead creature.
    void PVEAbsorbOrbs(float absortion);
    // Counts the enemy cooldown down; true when the enemy attacks now.
    bool PVEAttack();
    void UseUltimate();
    void FillUltimate();
    bool IsAlive() const { return m_gameAlienModel.Alive; }
    void Deselect();

    board::ElementType AlienType() const { return m_gameAlienModel.AlienType; }
    battle::GroupType GroupType() const { return m_gameAlienModel.GroupType; }
    std::int32_t AttackDamage() const { return m_gameAlienModel.Attack; }
    std::int32_t UltimatePower() const { return m_gameAlienModel.UltimatePower; }
    float CurrentMagic() const { return m_gameAlienModel.CurrentMagic; }
    std::int32_t Every() const { return m_gameAlienModel.PVECooldown; }
    float Cabronity() const { return m_gameAlienModel.Cabronity; }
    const std::string& Name() const { return m_gameAlienModel.Name; }
    const std::string& SpecieName() const { return m_gameAlienModel.SpecieName; }
    bool UltimateAvailable() const { return m_gameAlienModel.UltimateAvailable; }

    // The resolver of its ultimate, chosen by its UltimateType; none for an unknown type.
    const UltimateBaseResolver* Ultimate() const { return m_ultimate; }
    Tavin& GetTavin() const { return *m_tavin; }

    std::function<void(GameAlienResolver&)> OnAlienDie;
    std::function<void(GameAlienResolver*)> OnSelectDeselectFocusedAlien; // never set by the rules

    std::int32_t squadPosition = 0;
    bool IsUsingHisUltimate = false;
    bool DropsAnEgg = false;      // enemy rewards on death
    std::int32_t OrbsToDrop = 0;

private:
    void InitializeUltimate();

    Tavin* m_tavin;
    GameAlienModel m_gameAlienModel;
    const UltimateBaseResolver* m_ultimate = nullptr;
};

} // namespace battle
