/*
 * Expands one table row into a species whose stages are complete configs, then answers which stage
 * or phase a level reaches. The constructor copies the row's shared values into each stage, so a
 * stage can be handed out alone. Level queries start from the first stage and test only the later
 * ones.
 */
#include "data/Specie.h"

#include "data/PropsData.h"

namespace data {

battle::UltimateType UltimateTypeFromText(std::string_view ulti) {
    if (ulti == "attack_multiplied_single") return battle::UltimateType::SingleAttack;
    if (ulti == "heal_area") return battle::UltimateType::AreaHeal;
    if (ulti == "heal_single") return battle::UltimateType::SingleHeal;
    return battle::UltimateType::AreaAttack;
}

// The name is read with at(0), so a row without stages throws std::out_of_range before anything is
// moved out of it.
Specie::Specie(int key, AlienInfo&& info)
    : SpecieName(info.Evolutions.at(0).Name), AttackSound(std::move(info.AttackSound)),
      CelebrationSound(std::move(info.CelebrationSound)), DefeatSound(std::move(info.DefeatSound)), Stars(info.Stars) {
    const board::ElementType element = PropsData::GetElementTypeByColor(info.Color);
    ElementType = PropsData::ElementName(element);
    const battle::UltimateType ultimate = UltimateTypeFromText(info.Ulti);
    // Every stage carries the species' table, held once.
    const SharedTable<json::OrderedMap<int, StatsInfo>> stats(std::move(info.Stats));
    Evolutions.reserve(info.Evolutions.size());
    for (std::size_t i = 0; i < info.Evolutions.size(); ++i) {
        const EvolutionInfo& stage = info.Evolutions[i];
        AlienConfig config;
        config.Cnt = key;
        config.Name = stage.Name;
        config.Scale = stage.Scale;
        config.Offset = stage.Offset;
        config.PokedexOffset = stage.PokedexOffset;
        config.Stats = stats;
        config.LevelEvolve = stage.Level;
        config.UltimateType = ultimate;
        config.AlienType = element;
        config.Stars = info.Stars;
        config.UltiSpeed = info.UltiSpeed;
        config.UltiValue = info.UltiValue;
        config.UltiOrbs = info.UltiOrbs;
        config.UltiFx = info.UltiFx;
        config.AlienNameId = stage.Name;
        Evolutions.push_back(std::move(config));
    }
}

// With LevelEvolve 1, 16 and 36, level 14 gives index 0, level 15 gives 1 and level 35 gives 2.
// The first threshold is never tested, so 0 is the fallback.
std::size_t Specie::StageIndexForLevel(int level) const {
    std::size_t stage = 0;
    for (std::size_t i = 1; i < Evolutions.size(); ++i) {
        // Widened so that a LevelEvolve of INT_MIN cannot overflow.
        if (static_cast<long long>(level) >= static_cast<long long>(Evolutions[i].LevelEvolve) - 1) stage = i;
    }
    return stage;
}

// Counts the thresholds reached, which differs from the stage index plus one when they do not
// rise: with 1, 30, 10 at level 15 the phase is 2, but the stage index is 2.
int Specie::PhaseForLevel(int level) const {
    int phase = 1;
    for (std::size_t i = 1; i < Evolutions.size(); ++i) {
        if (static_cast<long long>(level) >= static_cast<long long>(Evolutions[i].LevelEvolve) - 1) ++phase;
    }
    return phase;
}

// The pointer refers into Evolutions and lives only as long as this species.
const AlienConfig* Specie::FindStage(std::string_view stageName) const {
    for (const AlienConfig& stage : Evolutions)
        if (stage.Name == stageName) return &stage;
    return nullptr;
}

} // namespace data
