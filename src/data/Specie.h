#pragma once

#include "data/AlienConfig.h"
#include "data/GameTableRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace data {

// A species of the game tables with its evolution stages. Built once per loaded
// set of tables and shared read-only by the catalogue and the species list.
struct Specie {
    std::string SpecieName; // name of the first stage; the catalogue key
    std::vector<AlienConfig> Evolutions; // stages in table order, 1 to 3
    std::string ElementType; // "Fire" .. "Shadow", "Count" for an unknown colour
    std::string AttackSound;
    std::string CelebrationSound;
    std::string DefeatSound;
    int UltiValue = 0; // never filled: the stages carry the ultimate's values
    int UltiOrbs = 0;
    int UltiFx = 0;
    std::string Stars;

    Specie() = default;
    // Builds the species of an `Aliens` row, taking its stats table over. The row must
    // have at least one stage.
    Specie(int key, AlienInfo&& info);

    // Index of the stage that applies at a 0-based level: the last later stage whose
    // 1-based LevelEvolve the level has reached (thresholds need not rise).
    std::size_t StageIndexForLevel(int level) const;
    // Evolution phase (1 to 3) of a creature owned at a 0-based level.
    int PhaseForLevel(int level) const;
    // The stage with that creature name, if any.
    const AlienConfig* FindStage(std::string_view stageName) const;

    bool operator==(const Specie&) const = default;
};

// The ultimate of an `Ulti` text; texts are compared exactly, anything unknown is
// AreaAttack.
battle::UltimateType UltimateTypeFromText(std::string_view ulti);

} // namespace data
