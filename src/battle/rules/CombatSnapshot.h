/*
 * Plain value records for what one battle step produced: the squads, the attacks and ultimates,
 * the magic after orbs were collected, and the round and winner state. They nest by value down to
 * AlienSnapshot, which carries a whole GameAlienModel, so a record keeps its numbers while the
 * live creatures go on changing. Group snapshots come from a GameAlienGroupResolver and can be
 * turned back into a squad by its LoadAliens, while attack records are filled by the code that
 * resolves a blow or a heal. The JsonMembers functions name the fields for the json code.
 */
#pragma once

#include "battle/rules/GameAlienModel.h"
#include "battle/rules/GroupType.h"
#include "json/Json.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace battle {

// A forward declaration is enough because FromSquad takes a reference. Including the squad's
// header here would form a cycle, since that header includes this one.
class GameAlienGroupResolver;

// GameAlienResolver::GetSnapshot fills this record by position, not by name. Swapping two fields
// of the same type, such as the two flags, would still compile but would mix up their values.
struct AlienSnapshot {
    std::int32_t squadPosition = 0;
    GameAlienModel alienModel; // an independent copy
    // GetSnapshot writes false here, so a true value has to be set on the record after it is
    // taken.
    bool ultimateDoneInThisTurn = false;
    // Zero orbs and no egg in a group snapshot do not show that an enemy has no rewards, because
    // FromSquad leaves both at their defaults.
    std::int32_t orbsToDrop = 0;
    bool dropsAnEgg = false;

    // Compares member by member, with floats compared exactly, so models whose magic differs by
    // one rounding step are unequal.
    bool operator==(const AlienSnapshot&) const = default;

    // Pairs a json key with a pointer to the member. The key is a separate string, so renaming a
    // field in C++ need not change the stored name.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("squadPosition", &AlienSnapshot::squadPosition),
            json::Member("alienModel", &AlienSnapshot::alienModel),
            json::Member("ultimateDoneInThisTurn", &AlienSnapshot::ultimateDoneInThisTurn),
            json::Member("orbsToDrop", &AlienSnapshot::orbsToDrop),
            json::Member("dropsAnEgg", &AlienSnapshot::dropsAnEgg),
        };
    }
};

// LoadAliens reads back the model and squadPosition of an entry and takes rewards from the level
// data at the same index. Dropping or reordering entries would therefore give rewards to the wrong
// creature.
struct AlienGroupSnapshot {
    std::vector<AlienSnapshot> gameAliens; // squad order, dead creatures included

    // One entry per creature of the squad, in order: its position, a copy of its model,
    // ultimateDoneInThisTurn false; the enemy rewards are not copied.
    static AlienGroupSnapshot FromSquad(const GameAlienGroupResolver& squad);

    bool operator==(const AlienGroupSnapshot&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("gameAliens", &AlienGroupSnapshot::gameAliens),
        };
    }
};

struct AlienDamage {
    std::int32_t Damage = 0; // life taken by an attack, or given by a heal
    float numOrbs = 0.0f;    // orbs behind a normal attack, 1 for an attack ultimate, 0 for a heal

    bool operator==(const AlienDamage&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Damage", &AlienDamage::Damage),
            json::Member("numOrbs", &AlienDamage::numOrbs),
        };
    }
};

// One target of an attack: its snapshot, the damage and its CurrentMagic.
struct DefenderDamage {
    AlienSnapshot Item1;
    AlienDamage Item2;
    float Item3 = 0.0f;

    bool operator==(const DefenderDamage&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Item1", &DefenderDamage::Item1),
            json::Member("Item2", &DefenderDamage::Item2),
            json::Member("Item3", &DefenderDamage::Item3),
        };
    }
};

struct AlienAttacker {
    AlienSnapshot Attacker; // taken before the attack is resolved
    std::vector<DefenderDamage> AlienDefenderDamage; // in the order the targets were hit

    bool operator==(const AlienAttacker&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Attacker", &AlienAttacker::Attacker),
            json::Member("AlienDefenderDamage", &AlienAttacker::AlienDefenderDamage),
        };
    }
};

// FocusHealUltimateResolver first has the snapshot manager add this record, then replaces the
// whole AlienUltimateAttack with one it built itself. Anything stored in that member between the
// two steps is lost.
struct AlienUltimate {
    // Needed to read the amounts below, since AlienDamage::Damage holds life taken for an attack
    // and life given for a heal.
    bool isHeal = false;
    AlienAttacker AlienUltimateAttack;

    bool operator==(const AlienUltimate&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("isHeal", &AlienUltimate::isHeal),
            json::Member("AlienUltimateAttack", &AlienUltimate::AlienUltimateAttack),
        };
    }
};

struct CollectOrbsStep {
    std::vector<AlienSnapshot> aliens;

    bool operator==(const CollectOrbsStep&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("aliens", &CollectOrbsStep::aliens),
        };
    }
};

// Same shape as CollectOrbsStep, but a type of its own, so the compiler keeps the two kinds of
// step from landing in each other's list.
struct CollectUltimateOrbsStep {
    std::vector<AlienSnapshot> aliens;

    bool operator==(const CollectUltimateOrbsStep&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("aliens", &CollectUltimateOrbsStep::aliens),
        };
    }
};

// The battle outcome of a step.
struct CombatSnapshot {
    // An empty optional means that no squad was recorded. That differs from a recorded squad
    // without creatures, and the comparison below tells the two apart.
    std::optional<AlienGroupSnapshot> player1Aliens; // the Ally squad
    std::optional<AlienGroupSnapshot> player2Aliens; // the Enemy squad
    std::optional<AlienGroupSnapshot> PVEnewRoundAliens;
    // Attacks and ultimates sit in separate lists, so the order between an attack and an ultimate
    // cannot be read from this record.
    std::vector<AlienAttacker> alienAttackers;
    std::vector<AlienUltimate> alienUltimateAttackers;
    GroupType actualPlayerGroup = GroupType::Ally;
    GroupType winner = GroupType::Ally; // meaningful only when gameFinished
    bool gameFinished = false;
    std::int32_t currentRound = 1;
    bool finalRound = false;
    std::vector<CollectOrbsStep> AliensMagicAfterOrbsCollect;
    std::vector<CollectUltimateOrbsStep> AliensMagicAfterUltimateOrbsCollect;

    bool operator==(const CombatSnapshot&) const = default;

    // Comparison does not use this list. A new field left out here would still count in ==, yet
    // would be absent from the json.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("player1Aliens", &CombatSnapshot::player1Aliens),
            json::Member("player2Aliens", &CombatSnapshot::player2Aliens),
            json::Member("PVEnewRoundAliens", &CombatSnapshot::PVEnewRoundAliens),
            json::Member("alienAttackers", &CombatSnapshot::alienAttackers),
            json::Member("alienUltimateAttackers", &CombatSnapshot::alienUltimateAttackers),
            json::Member("actualPlayerGroup", &CombatSnapshot::actualPlayerGroup),
            json::Member("winner", &CombatSnapshot::winner),
            json::Member("gameFinished", &CombatSnapshot::gameFinished),
            json::Member("currentRound", &CombatSnapshot::currentRound),
            json::Member("finalRound", &CombatSnapshot::finalRound),
            json::Member("AliensMagicAfterOrbsCollect", &CombatSnapshot::AliensMagicAfterOrbsCollect),
            json::Member("AliensMagicAfterUltimateOrbsCollect", &CombatSnapshot::AliensMagicAfterUltimateOrbsCollect),
        };
    }
};

} // namespace battle
