/*
 * Turns a creature's configuration and level stats into the model it starts a battle with. Bonus
 * coins may first raise its life and attack; the rest is copied across, and the changing values
 * start at full life, no magic and a full cooldown. Apart from two log lines it changes nothing
 * outside the model it returns.
 */
#include "battle/rules/GameAlienModel.h"

#include "battle/rules/BattleError.h"
#include "battle/rules/BattleMath.h"
#include "battle/rules/BattleTables.h"
#include "data/AlienConfig.h"
#include "logging/Logger.h"

#include <charconv>

namespace battle {

namespace {

// Both extras use the row's Energy percentage (its Attack percentage is not read in
// battle), in single precision: percentage times base, over 100, rounded up.
std::int32_t BonusExtra(float percentage, std::int32_t base) {
    // With 12.5 percent of 130 the product is 1625, the quotient 16.25 and the extra 17. Dividing
    // first could round differently and tip an exact result up to the next whole number.
    return CeilToInt(percentage * static_cast<float>(base) / 100.0f);
}

// Succeeds only if the entire text is one number that fits. Empty text, a leading space, a
// trailing letter as in "3a" and an overflowing value all throw.
std::int32_t StarsOf(const std::string& stars) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(stars.data(), stars.data() + stars.size(), value);
    if (error != std::errc{} || end != stars.data() + stars.size()) {
        throw BattleError("the stars \"" + stars + "\" are not a whole number");
    }
    return value;
}

} // namespace

GameAlienModel GameAlienModel::FromGameData(const data::AlienConfig& alienConfig, std::int32_t level,
                                            const std::string& specieName, const data::StatsInfo& statsInfo,
                                            std::int32_t every, float cabronity, battle::GroupType groupType,
                                            std::int32_t dadudErivi, bool isPve, const BattleTables& tables) {
    std::int32_t extraLife = 0;
    std::int32_t extraAttack = 0;
    // Zero coins skip the lookup, so the tables need no row for 0 and both extras stay 0.
    if (dadudErivi != 0) {
        const data::DadudEriviStats& row = tables.BonusCoinRow(dadudErivi);
        extraLife = BonusExtra(row.Energy, statsInfo.Energy);
        extraAttack = BonusExtra(row.Energy, statsInfo.Attack);
    }
    logging::Logger::Instance().Info("    Energy Extra: " + std::to_string(extraLife));
    logging::Logger::Instance().Info("    Attack Extra: " + std::to_string(extraAttack));

    GameAlienModel model;
    model.TotalEnergy = model.CurrentEnergy = WrappingAdd(statsInfo.Energy, extraLife);
    model.Attack = WrappingAdd(statsInfo.Attack, extraAttack);
    model.UltimatePower = statsInfo.UltimatePower;
    model.Mana = static_cast<float>(isPve ? statsInfo.EnemyMana : statsInfo.Mana);
    model.AlienType = alienConfig.AlienType;
    model.UltimateType = alienConfig.UltimateType;
    model.Name = alienConfig.Name;
    model.Offset = alienConfig.Offset;
    model.UltiFx = alienConfig.UltiFx;
    model.Stars = StarsOf(alienConfig.Stars);
    model.Size = statsInfo.Size;
    model.Level = level;
    model.SpecieName = specieName;
    model.GroupType = groupType;
    model.Cabronity = cabronity;
    // The countdown starts full, so with a value of 3 the creature's third PVEAttack call is the
    // first to answer true.
    model.PVECooldown = model.PVECurrentCooldown = every;
    model.Alive = true;
    model.CurrentMagic = 0.0f;
    model.UltimateAvailable = false;
    return model;
}

} // namespace battle
