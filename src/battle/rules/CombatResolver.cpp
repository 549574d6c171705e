/*
 * Turns the orbs a move clears into damage between two squads and writes every result into the
 * last combat snapshot. CollectMatchOrbs banks orbs per creature in m_collectedOrbs, one call per
 * cascade step; MakeAttacksAndCheckAliens then spends that list, copies the new state into the
 * snapshot and looks for a beaten squad. Ultimates and continues first open a game snapshot of
 * their own, so their results do not overwrite the previous one. Init must come first, because it
 * supplies the snapshot manager and tables used everywhere else, and m_actualPlayer, null after
 * Init, decides whose creatures collect and attack.
 */
#include "battle/rules/CombatResolver.h"

#include "battle/rules/BattleMath.h"
#include "battle/rules/ElementTypeDamageCalculator.h"
#include "battle/rules/SnapshotManager.h"
#include "battle/rules/UltimateBaseResolver.h"
#include "logging/Logger.h"

#include <algorithm>

namespace battle {

CombatResolver::CombatResolver()
    : m_allyAliens(std::make_unique<GameAlienGroupResolver>()),
      m_enemyAliens(std::make_unique<GameAlienGroupResolver>()) {}

void CombatResolver::Init(SnapshotManager& sm, const MatchData&, Tavin& pTavin,
                          std::shared_ptr<const BattleTables> tables) {
    m_snapshotManager = &sm;
    m_tavin = &pTavin;
    m_tables = std::move(tables);
    // The squad objects are replaced, not emptied, so references obtained earlier through
    // AllyAliens() or EnemyAliens() dangle from here on. The collected orbs point at creatures of
    // the old squads and are dropped with them.
    m_allyAliens = std::make_unique<GameAlienGroupResolver>();
    m_enemyAliens = std::make_unique<GameAlienGroupResolver>();
    m_collectedOrbs.clear();
    m_actualPlayer = nullptr;
}

void CombatResolver::LoadSnapshot(const CombatSnapshot&, GroupType) {}

// CheckAliensDead calls this when no enemy lives. The base records no winner for that case; an
// override has to.
void CombatResolver::EnemyLose() {}

void CombatResolver::AttackEnd(bool, GameAlienResolver&, GameAlienResolver&, std::int32_t, float) {}

CombatSnapshot& CombatResolver::LastCombatSnapshot() { return m_snapshotManager->GetLastCombatSnapshot(); }

GroupType CombatResolver::ActualPlayerGroup() const {
    return m_actualPlayer != nullptr ? m_actualPlayer->GroupType() : GroupType::Ally;
}

// ---- Orbs and attacks ----------------------------------------------------------------------

void CombatResolver::CollectMatchOrbs(const board::ElementCounts& deactivatedOrbElements) {
    // This guarantees that both group snapshots exist, which the unchecked sideSnapshot-> below
    // relies on.
    FillSnapshotInfo();
    if (m_actualPlayer == nullptr) return;
    CombatSnapshot& combat = LastCombatSnapshot();
    std::optional<AlienGroupSnapshot>& sideSnapshot =
        m_actualPlayer->GroupType() == GroupType::Ally ? combat.player1Aliens : combat.player2Aliens;
    const float multiplier = m_tables->CollectElementMultiplier();
    const std::span<GameAlienResolver* const> squad = m_actualPlayer->Squad();

    CollectOrbsStep step;
    std::size_t collecting = 0;
    for (const auto& entry : deactivatedOrbElements) {
        collecting += static_cast<std::size_t>(std::count_if(
            squad.begin(), squad.end(), [&](const GameAlienResolver* alien) { return alien->AlienType() == entry.first; }));
    }
    step.aliens.reserve(collecting);
    for (const auto& [element, count] : deactivatedOrbElements) {
        for (GameAlienResolver* alien : squad) {
            // Orbs are not shared out: with two creatures of one element, 3 cleared orbs count as
            // 3 for each of them.
            if (alien->AlienType() != element) continue;
            // A dead creature gains no magic, but its orbs still count: it attacks with them.
            if (alien->IsAlive()) alien->CollectOrb(TruncateToInt(multiplier * static_cast<float>(count)));
            std::vector<AlienSnapshot>& entries = sideSnapshot->gameAliens;
            // A negative position becomes a huge unsigned value, so the single bounds check
            // rejects both ends.
            const auto position = static_cast<std::size_t>(alien->squadPosition);
            if (position < entries.size()) entries[position].alienModel = alien->GetGameAlienModel();
            AlienSnapshot& entry = step.aliens.emplace_back();
            entry.squadPosition = alien->squadPosition;
            entry.alienModel = alien->GetGameAlienModel();

            // A linear search over a vector keeps the order of first collection, which is later
            // the attack order. Steps of 3 and 4 orbs leave one entry of 7 for the creature.
            auto found = std::find_if(m_collectedOrbs.begin(), m_collectedOrbs.end(),
                                      [&](const auto& pair) { return pair.first == alien; });
            if (found == m_collectedOrbs.end()) {
                m_collectedOrbs.emplace_back(alien, count);
            } else {
                found->second = WrappingAdd(found->second, count);
            }
        }
    }
    // Each call that gets this far adds one entry to both lists, the second one empty, so this
    // method keeps their indexes in step.
    combat.AliensMagicAfterOrbsCollect.push_back(std::move(step));
    combat.AliensMagicAfterUltimateOrbsCollect.emplace_back();
}

void CombatResolver::MakeAttacksAndCheckAliens(std::int32_t focusedAlien, GameMode mode) {
    // The snapshot holds copies of the models, so it must be refreshed after the attacks or it
    // would show the life from before them.
    MakeAllAliensAttack(focusedAlien, mode);
    FillSnapshotInfo();
    CheckAliensDead();
}

void CombatResolver::MakeAllAliensAttack(std::int32_t focusedAlien, GameMode mode) {
    if (m_actualPlayer == nullptr) {
        // Orbs are dropped even when nobody acts, so they cannot leak into the next move's
        // attacks.
        m_collectedOrbs.clear();
        return;
    }
    const GroupType acting = m_actualPlayer->GroupType();
    // The focus is stored on the squad being aimed at, where GetFocusedAlien looks for it, and
    // must be set before targets are chosen.
    GetRival(acting).FocusedAlienPosition = focusedAlien;
    // Taken out first: an attack never adds orbs, but the map must be empty afterwards
    // whatever happens in between. Both lists keep their storage for the next move.
    m_attackers.clear();
    // The swap hands m_collectedOrbs whatever m_attackers held, so only the clear just before it
    // makes the collected list empty.
    m_attackers.swap(m_collectedOrbs);
    // One record per attacker.
    std::vector<AlienAttacker>& records = LastCombatSnapshot().alienAttackers;
    records.reserve(records.size() + m_attackers.size());
    for (const auto& [alien, count] : m_attackers) {
        // Fresh targets for every attacker: one killed by an earlier attacker is replaced.
        GetAliensToAttack(acting, false, m_targets);
        Attack(*alien, m_targets, static_cast<float>(count), mode, false);
    }
    m_attackers.clear();
}

void CombatResolver::GetAliensToAttack(GroupType attacker, bool, Targets& targets) {
    targets.clear();
    GameAlienResolver* focused = GetFocusedAlien(attacker);
    if (focused != nullptr && focused->IsAlive()) {
        targets.push_back(focused);
        return;
    }
    for (GameAlienResolver* alien : GetRival(attacker).Squad()) {
        if (alien->IsAlive()) targets.push_back(alien);
    }
}

void CombatResolver::Attack(GameAlienResolver& attacker, const Targets& aliensToAttack, float orbsCollected,
                            GameMode mode, bool isUltimate) {
    // The attacker is recorded as it stands before the first hit.
    AlienAttacker record{attacker.GetSnapshot(), {}};
    record.AlienDefenderDamage.reserve(aliensToAttack.size());
    const float v = mode == GameMode::PVP ? m_tables->PVPDamageMultiplier() : 1.0f;
    // With no living target n is 0, but the loop that divides by it does not run; a normal attack
    // then still leaves a record without defenders.
    const auto n = static_cast<std::int32_t>(aliensToAttack.size());
    for (GameAlienResolver* target : aliensToAttack) {
        const float m = ElementTypeDamageCalculator::CalculateDamageMultiplierByElementType(
            attacker.AlienType(), target->AlienType(), *m_tables);
        // An ultimate's damage ignores the orb count, which still reaches AttackEnd and the
        // record.
        const float b = isUltimate ? static_cast<float>(attacker.UltimatePower())
                                   : static_cast<float>(attacker.AttackDamage()) * orbsCollected;
        // The magic table is read with attacker and target the other way round.
        const float a = ElementTypeDamageCalculator::CalculateDamageManaMultiplierByElementType(
            target->AlienType(), attacker.AlienType(), *m_tables);
        // Damage is split among the targets and rounded up twice, and the order matters: m = 1, b
        // = 10, n = 3 gives 4, and v = 2 makes it 8, where rounding once would give 7.
        const std::int32_t inner = CeilToInt(m * b / static_cast<float>(n));
        const std::int32_t damage = CeilToInt(v * static_cast<float>(inner));
        target->ReceiveDamage(damage);
        if (target->IsAlive()) AttackEnd(isUltimate, attacker, *target, n, a * orbsCollected);
        // Taken after AttackEnd, so the target's snapshot and magic include what that hook
        // changed. The damage stored is the computed amount, whatever life the target had left.
        record.AlienDefenderDamage.push_back(
            DefenderDamage{target->GetSnapshot(), AlienDamage{damage, orbsCollected}, target->CurrentMagic()});
    }
    if (isUltimate) {
        // The record is assigned, not appended: an ultimate snapshot keeps one attack, and without
        // a current one the record is discarded.
        if (AlienUltimate* ultimate = m_snapshotManager->GetCurrentUltimateSnapshot()) {
            ultimate->AlienUltimateAttack = std::move(record);
        }
    } else {
        LastCombatSnapshot().alienAttackers.push_back(std::move(record));
    }
}

// ---- Snapshot, deaths, ultimates, continues -------------------------------------------------

void CombatResolver::FillSnapshotInfo() {
    CombatSnapshot& combat = LastCombatSnapshot();
    // Existing entries are refreshed, not rebuilt, so marks such as ultimateDoneInThisTurn survive
    // later calls.
    if (combat.player1Aliens || combat.player2Aliens) {
        RefreshGroupSnapshots();
    } else {
        combat.player1Aliens = AlienGroupSnapshot::FromSquad(*m_allyAliens);
        combat.player2Aliens = AlienGroupSnapshot::FromSquad(*m_enemyAliens);
    }
    if (m_actualPlayer != nullptr) combat.actualPlayerGroup = m_actualPlayer->GroupType();
    combat.winner = m_winner;
}

void CombatResolver::RefreshAlienGroupSnapshotModel(AlienGroupSnapshot& groupSnapshot,
                                                    const GameAlienGroupResolver& group) {
    std::vector<AlienSnapshot>& entries = groupSnapshot.gameAliens;
    const std::span<GameAlienResolver* const> aliens = group.Squad();
    for (std::size_t i = 0; i < aliens.size(); ++i) {
        if (i < entries.size()) {
            // Entries are matched by index and only the model is replaced; squadPosition and the
            // other fields stay.
            entries[i].alienModel = aliens[i]->GetGameAlienModel();
        } else {
            AlienSnapshot& entry = entries.emplace_back();
            entry.squadPosition = aliens[i]->squadPosition;
            entry.alienModel = aliens[i]->GetGameAlienModel();
        }
    }
    if (entries.size() > aliens.size()) entries.resize(aliens.size());
}

void CombatResolver::RefreshGroupSnapshots() {
    CombatSnapshot& combat = LastCombatSnapshot();
    if (!combat.player1Aliens) combat.player1Aliens.emplace();
    if (!combat.player2Aliens) combat.player2Aliens.emplace();
    RefreshAlienGroupSnapshotModel(*combat.player1Aliens, *m_allyAliens);
    RefreshAlienGroupSnapshotModel(*combat.player2Aliens, *m_enemyAliens);
}

void CombatResolver::CheckAliensDead() {
    // Both squads are checked, so if neither has a living creature the Ally defeat is recorded and
    // EnemyLose runs as well.
    if (!m_allyAliens->HasLivingAlien()) BattleResult(GroupType::Ally);
    if (!m_enemyAliens->HasLivingAlien()) EnemyLose();
}

void CombatResolver::BattleResult(GroupType groupType) {
    if (groupType == GroupType::Ally) {
        // The argument names the losing side. m_winner is set along with the snapshot because
        // FillSnapshotInfo copies it over combat.winner on each call.
        m_winner = GroupType::Enemy;
        CombatSnapshot& combat = LastCombatSnapshot();
        combat.gameFinished = true;
        combat.winner = GroupType::Enemy;
    } else {
        EnemyLose();
    }
}

void CombatResolver::OpenGameSnapshot() {
    // Filling writes to the last snapshot, so the new one must be added first; listeners are
    // raised last and find it filled.
    m_snapshotManager->AddGameSnapshot(std::make_shared<GameSnapshot>());
    FillSnapshotInfo();
    OnNewGameSnapshot.Raise();
}

void CombatResolver::MakeUltimateAttack(GroupType group, std::int32_t pos, std::int32_t focusedTarget) {
    if (m_halted) {
        logging::Logger::Instance().Warning("CombatResolver: ultimate refused, the match is aborted");
        return;
    }
    GetRival(group).FocusedAlienPosition = focusedTarget;
    // Here pos selects the user in its own squad, while focusedTarget above is a position in the
    // rival squad.
    GameAlienResolver* user = GetPlayer(group).FocusedAlien(pos);
    OpenGameSnapshot();
    if (user != nullptr && IsPlayerTurn(group) && user->UltimateAvailable()) {
        user->UseUltimate();
        // The mark goes into the snapshot just opened, whose entries OpenGameSnapshot has already
        // filled. A creature without an ultimate resolver is still marked, but nothing more
        // happens.
        if (AlienGroupSnapshot* acting = GetSnapshotCurrentAlienGroup()) {
            const auto position = static_cast<std::size_t>(pos);
            if (position < acting->gameAliens.size()) acting->gameAliens[position].ultimateDoneInThisTurn = true;
        }
        if (const UltimateBaseResolver* ultimate = user->Ultimate()) {
            ultimate->UseUltimate(*user, *this, *m_snapshotManager, UltimateMode());
        }
    }
    RefreshGroupSnapshots();
    CheckAliensDead();
}

void CombatResolver::RefillAllyAliensEnergy() {
    OpenGameSnapshot();
    for (GameAlienResolver* alien : m_allyAliens->Squad()) {
        GameAlienModel& model = alien->GetGameAlienModel();
        model.Alive = true;
        model.CurrentEnergy = model.TotalEnergy;
    }
    // The snapshot was filled before the refill, so it needs the restored models copied in again.
    RefreshGroupSnapshots();
}

// ---- Lookups ---------------------------------------------------------------------------------

CombatResolver::Targets CombatResolver::GetAllAliensToAttack(GroupType attacker) { return GetRival(attacker).Aliens(); }

GameAlienResolver* CombatResolver::GetFocusedAlien(GroupType attacker) {
    GameAlienGroupResolver& rival = GetRival(attacker);
    return rival.FocusedAlien(rival.FocusedAlienPosition);
}

GameAlienGroupResolver& CombatResolver::GetRival(GroupType attacker) {
    return attacker == GroupType::Ally ? *m_enemyAliens : *m_allyAliens;
}

GameAlienGroupResolver& CombatResolver::GetPlayer(GroupType groupType) {
    return groupType == GroupType::Enemy ? *m_enemyAliens : *m_allyAliens;
}

bool CombatResolver::IsPlayerTurn(GroupType group) const {
    return m_actualPlayer != nullptr && m_actualPlayer->GroupType() == group;
}

AlienGroupSnapshot* CombatResolver::GetSnapshotCurrentAlienGroup() {
    CombatSnapshot& combat = LastCombatSnapshot();
    // The side comes from the snapshot's own field, not from m_actualPlayer. The pointer returned
    // leads into that snapshot, so changes through it are recorded.
    auto& group = combat.actualPlayerGroup == GroupType::Enemy ? combat.player2Aliens : combat.player1Aliens;
    return group ? &*group : nullptr;
}

// The group is the side being aimed at, not the attacker: GetFocusedAlien(Ally) reads the position
// stored for Enemy.
void CombatResolver::SetFocusedAlienPosition(GroupType group, std::int32_t pos) { GetPlayer(group).FocusedAlienPosition = pos; }

std::int32_t CombatResolver::GetFocusedAlienPosition(GroupType group) { return GetPlayer(group).FocusedAlienPosition; }

// Searches the last snapshot, not the live squads, so changes since its last refresh do not show.
// The result holds copies and is empty when that side has not been recorded.
std::vector<AlienSnapshot> CombatResolver::GetAliensByElement(board::ElementType alienType, GroupType group) {
    CombatSnapshot& combat = LastCombatSnapshot();
    const auto& side = group == GroupType::Enemy ? combat.player2Aliens : combat.player1Aliens;
    std::vector<AlienSnapshot> found;
    if (!side) return found;
    for (const AlienSnapshot& entry : side->gameAliens) {
        if (entry.alienModel.AlienType == alienType) found.push_back(entry);
    }
    return found;
}

} // namespace battle
