/*
 * Plays a battle against the computer inside the player's move: the base class resolves the
 * player's attacks, then the enemies use their ultimates and attack, and the results go into the
 * last combat snapshot. Init has to run first, as it fills both squads, the round list and the
 * handler that brings in new enemies. When the enemy squad is beaten, EnemyLose either advances
 * through NextRound and OnNextRound or records the player's win. LoadSnapshot restores the squads
 * and the round position from a recorded state.
 */
#include "battle/rules/PVECombatResolver.h"

#include "battle/rules/BattleError.h"
#include "battle/rules/BattleMath.h"
#include "battle/rules/BattleRandom.h"
#include "battle/rules/SnapshotManager.h"
#include "battle/rules/UltimateBaseResolver.h"

#include <algorithm>

namespace battle {

void PVECombatResolver::Init(SnapshotManager& sm, const MatchData& matchData, Tavin& pTavin,
                             std::shared_ptr<const BattleTables> tables) {
    // `tables` is moved away here, so everything below has to use m_tables.
    CombatResolver::Init(sm, matchData, pTavin, std::move(tables));
    const auto* pve = std::get_if<PVEMatchData>(&matchData);
    if (pve == nullptr || !pve->Player1) throw BattleError("a PvE match needs the player");
    if (pve->EnemyRoundsData.empty()) throw BattleError("a PvE match needs at least one enemy round");
    m_matchData = *pve;
    InitRounds(pve->EnemyRoundsData);
    m_allyAliens->Initialize(GroupType::Ally, m_matchData.Player1->AliensData, pTavin, false, *m_tables);
    // Starts at index 1 because round 1 is built for real just below; these trial squads are
    // thrown away.
    for (std::size_t i = 1; i < m_rounds.size(); ++i) {
        GameAlienGroupResolver check;
        check.Initialize(GroupType::Enemy, m_rounds[i].RoundAliens, pTavin, true, *m_tables);
    }
    m_enemyAliens->Initialize(GroupType::Enemy, m_rounds[static_cast<std::size_t>(m_actualRound - 1)].RoundAliens, pTavin,
                              true, *m_tables);
    m_actualPlayer = m_allyAliens.get();
    CombatSnapshot& combat = LastCombatSnapshot();
    combat.player1Aliens = AlienGroupSnapshot::FromSquad(*m_allyAliens);
    combat.player2Aliens = AlienGroupSnapshot::FromSquad(*m_enemyAliens);
    OnNextRound.Add([this] { NextRoundAliens(); });
}

void PVECombatResolver::InitRounds(std::vector<RoundData> rounds) {
    m_finalRound = false;
    m_actualRound = 1;
    // The count is taken before the list is moved into m_rounds.
    m_totalRounds = static_cast<std::int32_t>(rounds.size());
    m_rounds = std::move(rounds);
}

// Sets the position only: the enemy squad is not rebuilt and the number is not checked against the
// list.
void PVECombatResolver::LoadRounds(std::int32_t actualRound, bool finalRound) {
    m_actualRound = actualRound;
    m_finalRound = finalRound;
}

const RoundData* PVECombatResolver::Round(std::int32_t number) const {
    // Rounds count from 1: with three rounds, 1 to 3 map to indexes 0 to 2, while 0 and 4 give
    // null.
    if (number < 1 || number > static_cast<std::int32_t>(m_rounds.size())) return nullptr;
    return &m_rounds[static_cast<std::size_t>(number - 1)];
}

void PVECombatResolver::LoadSnapshot(const CombatSnapshot& snapshotToLoad, GroupType) {
    static const std::vector<AlienSnapshot> k_none;
    m_actualPlayer = &GetPlayer(snapshotToLoad.actualPlayerGroup);
    // Has to be set before Round(m_actualRound) below, which picks the round data the enemies are
    // loaded with. A squad absent from the snapshot loads as an empty list.
    m_actualRound = snapshotToLoad.currentRound;
    m_finalRound = snapshotToLoad.finalRound;
    m_allyAliens->LoadAliens(GroupType::Ally, snapshotToLoad.player1Aliens ? snapshotToLoad.player1Aliens->gameAliens : k_none,
                             nullptr, *m_tavin);
    const RoundData* round = Round(m_actualRound);
    m_enemyAliens->LoadAliens(GroupType::Enemy,
                              snapshotToLoad.player2Aliens ? snapshotToLoad.player2Aliens->gameAliens : k_none,
                              round != nullptr ? &round->RoundAliens : nullptr, *m_tavin);
}

void PVECombatResolver::MakeAllAliensAttack(std::int32_t focusedAlien, GameMode) {
    CombatResolver::MakeAllAliensAttack(focusedAlien, GameMode::PVE);
    CheckEnemyUltimates();
    CheckEnemyAttack();
}

CombatResolver::Targets PVECombatResolver::LivingEnemiesInRandomOrder() {
    board::RandomSource& random = BattleRandom::Pve();
    std::vector<std::pair<int, GameAlienResolver*>> keyed;
    for (GameAlienResolver* enemy : m_enemyAliens->Aliens()) keyed.emplace_back(random.Next(0, INT32_MAX), enemy);
    // Only the keys are compared: keys 70, 10 and 40 for squad places 0, 1 and 2 give the order 1,
    // 2, 0.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Targets ordered;
    ordered.reserve(keyed.size());
    for (const auto& [key, enemy] : keyed) ordered.push_back(enemy);
    return ordered;
}

bool PVECombatResolver::CheckPVEAlienUltimate(const GameAlienResolver& alien) const {
    return alien.UltimateAvailable() && alien.IsAlive();
}

void PVECombatResolver::CheckEnemyUltimates() {
    // The order is drawn once, but each enemy is checked when its turn comes, so what an earlier
    // ultimate changed counts for the later ones.
    for (GameAlienResolver* enemy : LivingEnemiesInRandomOrder()) {
        if (CheckPVEAlienUltimate(*enemy)) UsePVEAlienUltimate(*enemy);
    }
}

void PVECombatResolver::UsePVEAlienUltimate(GameAlienResolver& alien) {
    alien.UseUltimate();
    // Into the move's own combat snapshot: no new step is opened.
    if (const UltimateBaseResolver* ultimate = alien.Ultimate()) {
        ultimate->UseUltimate(alien, *this, *m_snapshotManager, GameMode::PVE);
    }
    // Runs before the flag is set, so that the flag lands on the squad state this call leaves in
    // the snapshot.
    FillSnapshotInfo();
    std::optional<AlienGroupSnapshot>& enemies = LastCombatSnapshot().player2Aliens;
    const auto position = static_cast<std::size_t>(alien.squadPosition);
    // A negative squadPosition becomes a huge index after the cast and fails this bound as well.
    if (enemies && position < enemies->gameAliens.size()) enemies->gameAliens[position].ultimateDoneInThisTurn = true;
}

void PVECombatResolver::CheckEnemyAttack() {
    for (GameAlienResolver* enemy : LivingEnemiesInRandomOrder()) {
        if (!enemy->PVEAttack()) continue;
        // m_targets is refilled for each attacker, so every enemy gets its own draw. The factor
        // grows with Every: Cabronity 1.5 and Every 2 pass 3.0 to Attack.
        GetAliensToAttack(GroupType::Enemy, false, m_targets);
        Attack(*enemy, m_targets, enemy->Cabronity() * static_cast<float>(enemy->Every()), GameMode::PVE, false);
    }
    FillSnapshotInfo();
}

void PVECombatResolver::GetAliensToAttack(GroupType attacker, bool isUltimate, Targets& targets) {
    board::RandomSource& random = BattleRandom::Pve();
    if (attacker == GroupType::Enemy && !isUltimate) {
        CombatResolver::GetAliensToAttack(attacker, isUltimate, targets);
        // With no candidates there is no index to draw, and the random source is left where it
        // was.
        if (targets.empty()) return;
        // The pointer is copied out first because assign overwrites the list it comes from.
        GameAlienResolver* const drawn = targets[static_cast<std::size_t>(random.Next(static_cast<int>(targets.size())))];
        targets.assign(1, drawn);
        return;
    }
    FocusedOrDrawnTarget(attacker, targets, [&random](std::int32_t living) { return random.Next(living); });
}

void PVECombatResolver::AttackEnd(bool isUltimate, GameAlienResolver& attacker, GameAlienResolver& hittedAlien,
                                  std::int32_t, float absortion) {
    if (!isUltimate) AbsorbOrbs(attacker, hittedAlien, absortion);
}

void PVECombatResolver::AbsorbOrbs(GameAlienResolver&, GameAlienResolver& hittedAlien, float absortion) {
    // The player's creatures never absorb.
    if (hittedAlien.GroupType() == GroupType::Enemy) hittedAlien.PVEAbsorbOrbs(absortion);
}

void PVECombatResolver::EnemyLose() {
    // Has to come first, as it decides whether m_finalRound is set. That flag turns true when the
    // last round is lost, not when it begins: with three rounds, the first two defeats move to
    // rounds 2 and 3, and the third ends the game.
    NextRound();
    if (m_finalRound) {
        m_winner = GroupType::Ally;
        CombatSnapshot& combat = LastCombatSnapshot();
        combat.gameFinished = true;
        combat.winner = GroupType::Ally;
    }
}

void PVECombatResolver::NextRound() {
    if (m_actualRound < m_totalRounds) {
        // The counter moves before the event is raised, because NextRoundAliens reads it to choose
        // the new enemies.
        ++m_actualRound;
        LastCombatSnapshot().currentRound = m_actualRound;
        if (OnNextRound.HasSubscribers()) OnNextRound.Raise();
    } else {
        m_finalRound = true;
        LastCombatSnapshot().finalRound = true;
    }
}

void PVECombatResolver::NextRoundAliens() {
    const RoundData* round = Round(m_actualRound);
    if (round == nullptr) return;
    m_enemyAliens->ResetRoundAliens();
    m_enemyAliens->Initialize(GroupType::Enemy, round->RoundAliens, *m_tavin, true, *m_tables);
    // The new squad goes into a field of its own, so player2Aliens is not overwritten here.
    LastCombatSnapshot().PVEnewRoundAliens = AlienGroupSnapshot::FromSquad(*m_enemyAliens);
}

} // namespace battle
