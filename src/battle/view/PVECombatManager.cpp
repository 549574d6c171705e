/*
 * Drives a battle of one or more enemy rounds, with OnNextRound as its hinge: the first raise
 * reveals the row already built and swaps the handler, and later raises build a new row from the
 * last combat snapshot. BattleResult either advances the round counter or ends the battle. The
 * enemy phase is a chain of awaited coroutines that replays the same snapshot's ultimates and
 * attacks. Snapshot entries are matched to creatures by their position in the row, so the two
 * orders must agree.
 */
#include "battle/view/PVECombatManager.h"

#include <charconv>
#include <exception>
#include <utility>

#include "battle/rules/CombatResolver.h"
#include "battle/rules/GameAlienGroupResolver.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/view/BattleViewValues.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/PVECombatView.h"
#include "battle/view/UltimateCinematicController.h"
#include "logging/Logger.h"
#include "json/Json.h"

namespace battle {
namespace {

constexpr const char* k_reader = "PVECombatManager";
// The projectile of an enemy (and of an ally) leaves from above its body.
constexpr engine::Vector3 k_projectileLift{0.f, 0.3f, 0.f};

logging::Logger& Log() { return logging::Logger::Instance(); }

// Shortest form that reads back as the same float ("3.5", "40").
std::string FloatText(float value) {
    // The shortest form of a float stays well below 32 characters, so the conversion has room and
    // its error code is not consulted. to_chars writes no terminator, hence the string built from
    // a length-bounded range.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

void PVECombatManager::Init(std::int32_t currentLevel, bool showRounds) {
    // Holds the opposite of the parameter: true means the enemy row is visible as soon as it is
    // built, because no level banner comes first.
    m_showRounds = !showRounds;
    m_actualPlayer = m_allyAliens;
    // A second Init starts the rounds again rather than stacking a second handler.
    OnNextRound.Remove(m_roundHandler);
    // The handler holds a reference, not a bare this, and does nothing if the manager is gone when
    // the event is raised.
    const engine::Ref<PVECombatManager> self(*this);
    m_roundHandler = OnNextRound.Add([self] {
        if (PVECombatManager* manager = self.Get()) manager->ActivateFirstRoundAliens();
    });
    // Has to come after the handler is added: without a banner it raises OnNextRound before
    // returning, and the first row would otherwise never be activated.
    ShowGameLevelText(currentLevel, showRounds);
}

void PVECombatManager::ShowGameLevelText(std::int32_t gameLevel, bool showText) {
    m_showingRound = true;
    const MatchSetupData& setup = MatchSetupData::Instance();
    // The round count and the round list are read separately: NextRound compares against the
    // count, while SetGameLevelText looks at the size of the list.
    m_totalRounds = setup.MissionRounds();
    m_actualRound = 1;
    m_finalRound = false;
    m_rounds = setup.Rounds();
    if (showText) {
        StartCoroutine(SetGameLevelText(gameLevel), "SetGameLevelText");
    } else {
        OnNextRound();
    }
}

void PVECombatManager::InitRounds(std::int32_t totalRounds, std::vector<RoundData> rounds) {
    m_totalRounds = totalRounds;
    m_rounds = std::move(rounds);
    m_actualRound = 1;
    m_finalRound = false;
}

engine::Routine PVECombatManager::ShowBanner(std::string text) {
    PVECombatView* view = m_combatView.Get();
    if (view == nullptr) {
        Log().Warning(std::string(k_reader) + ": no banner to show \"" + text + "\"");
        // Without a view the routine still waits the configured time, so the events that follow
        // the banner keep their pace.
        co_await engine::WaitForSeconds{GameplayValue(k_reader, "k_showRoundsTextDuration", 0.f)};
        co_return;
    }
    const float seconds = view->WaitForSeconds();
    // The banner before this one ends in this very frame; its hiding must not
    // win over the new text, whichever of the two routines resumes first.
    view->StopCoroutine("SetText");
    // The text runs as a coroutine of the view while this routine waits the same number of seconds
    // by itself. Stopping "SetText" on the view therefore never leaves the caller of ShowBanner
    // hanging.
    view->StartCoroutine(view->SetText(std::move(text)), "SetText");
    co_await engine::WaitForSeconds{seconds};
}

engine::Routine PVECombatManager::SetGameLevelText(std::int32_t gameLevel) {
    co_await ShowBanner("LEVEL " + std::to_string(gameLevel));
    // Either branch leads to one raise of OnNextRound: directly for a single round, or at the end
    // of ShowRoundText when there are more.
    if (m_rounds.size() > 1) {
        StartCoroutine(ShowRoundText(), "ShowRoundText");
    } else {
        OnNextRound();
    }
}

// NextRound has already advanced the counter when a later round is announced, so after the first
// of three rounds is won the banner reads "ROUND 2/3". OnNextRound comes last, so the new enemies
// are built only once the banner's time is over.
engine::Routine PVECombatManager::ShowRoundText() {
    Log().Info("Show new round text");
    OnEndRound();
    co_await ShowBanner("ROUND " + std::to_string(m_actualRound) + "/" + std::to_string(m_totalRounds));
    OnNextRound();
}

void PVECombatManager::ActivateFirstRoundAliens() {
    if (GameAlienGroup* enemies = EnemyAliens()) enemies->ActivateAllAliens();
    ActivateCooldown();
    // Replaces the handler that led here, so this method serves only the first raise after Init
    // and each later one goes to NextRoundAliens. Leaving the old handler in place would run both.
    OnNextRound.Remove(m_roundHandler);
    const engine::Ref<PVECombatManager> self(*this);
    m_roundHandler = OnNextRound.Add([self] {
        if (PVECombatManager* manager = self.Get()) manager->NextRoundAliens();
    });
}

void PVECombatManager::NextRoundAliens() {
    GameAlienGroup* enemies = EnemyAliens();
    const CombatSnapshot* last = LastCombatSnapshot();
    if (enemies == nullptr || last == nullptr) {
        Log().Error(std::string(k_reader) + ": no enemy row or no combat snapshot for the next round");
        return;
    }
    // The old row is reset before the new creatures are looked up, so a failure below does not
    // bring the previous round's enemies back.
    enemies->ResetRoundAliens();
    try {
        // Thrown to reach the catch below, which logs the snapshot and lets the method go on to
        // the count and the cooldowns instead of ending the battle replay.
        if (!last->PVEnewRoundAliens) throw std::runtime_error("the snapshot has no new round's creatures");
        const std::vector<AlienSnapshot>& newAliens = last->PVEnewRoundAliens->gameAliens;
        enemies->Initialize(newAliens, m_mode, m_targetCallback);
        if (UltimateCinematicController* cinematic = m_ultimateCinematicController.Get()) {
            // The cinematic gets allies and new enemies in one list, allies first. If the snapshot
            // has no ally group, the list holds the enemies alone.
            std::vector<AlienSnapshot> both =
                last->player1Aliens ? last->player1Aliens->gameAliens : std::vector<AlienSnapshot>{};
            both.insert(both.end(), newAliens.begin(), newAliens.end());
            cinematic->InstantiateAliens(both);
        }
    } catch (const std::exception& error) {
        Log().Info(std::string("The next round's creatures could not be built: ") + error.what());
        Log().Info(json::Write(*last));
        Log().Info(json::Write(last->PVEnewRoundAliens));
        Log().Info(last->PVEnewRoundAliens ? json::Write(last->PVEnewRoundAliens->gameAliens) : "null");
    }
    const GameAlienGroup* allies = AllyAliens();
    Log().Info("PVE     Enemies count: " + std::to_string(enemies->Aliens().size()) +
               ".  Allies count: " + std::to_string(allies != nullptr ? allies->Aliens().size() : 0));
    ActivateCooldown();
}

void PVECombatManager::RegisterOnClickEnemyFunction(AlienCallback callback,
                                                    const std::vector<data::AlienData>& roundAliens) {
    (void)roundAliens;
    // The roundAliens argument is ignored: the first row comes from m_rounds, so ShowGameLevelText
    // or InitRounds must have filled it before this call. An empty list would make front()
    // undefined, hence the separate branch.
    if (m_rounds.empty()) {
        Log().Error(std::string(k_reader) + ": the match has no enemy round; building the enemy row without one");
        CombatManager::RegisterOnClickEnemyFunction(std::move(callback), {});
    } else {
        CombatManager::RegisterOnClickEnemyFunction(std::move(callback), m_rounds.front().RoundAliens);
    }
    if (GameAlienGroup* enemies = EnemyAliens()) {
        // When a level banner is due, m_showRounds is false and the creatures stay inactive until
        // ActivateFirstRoundAliens handles the first OnNextRound.
        for (GameAlienController* alien : enemies->Aliens()) alien->GetGameObject().SetActive(m_showRounds);
    }
}

void PVECombatManager::RegisterOnClickEnemyFunctionAfterSnapshot(AlienCallback callback,
                                                                 const CombatSnapshot& cSnapshot) {
    CombatManager::RegisterOnClickEnemyFunctionAfterSnapshot(std::move(callback), cSnapshot);
    ActivateCooldown();
}

// The argument names the side that lost: Ally means the player is beaten and the battle ends at
// once, whatever the round. Otherwise a round has been won. With two rounds, the first win moves
// the counter from 1 to 2 and returns early; the second finds 2 < 2 false, sets m_finalRound and
// goes on to the victory.
void PVECombatManager::BattleResult(GroupType groupType) {
    if (groupType == GroupType::Ally) {
        OnPlayerWin(false);
        if (GameAlienGroup* enemies = EnemyAliens()) enemies->PlayGroupAllyVictory(nullptr);
        m_winner = GroupType::Enemy;
        StopAlienAnimations();
        return;
    }
    NextRound();
    if (!m_finalRound) return;
    EnemyLose();
    if (GameAlienGroup* allies = AllyAliens()) {
        const auto sounds = CelebrationSounds(*allies);
        allies->PlayGroupAllyVictory(&sounds);
    }
}

void PVECombatManager::NextRound() {
    if (m_actualRound < m_totalRounds) {
        ++m_actualRound;
        // Only a request: the counter moves now, but the new row waits until OnNextRound is raised
        // again.
        m_startNewRound = true;
        Log().Info("A new round has to start!");
    } else {
        m_finalRound = true;
    }
}

void PVECombatManager::EnemyLose() {
    OnPlayerWin(true);
    m_winner = GroupType::Ally;
    StopAlienAnimations();
}

void PVECombatManager::AttackEnd(bool isUltimate, GameAlienController& attacker, GameAlienController& hittedAlien,
                                 float currentMagic) {
    (void)isUltimate;
    (void)attacker;
    AbsorbOrbs(hittedAlien, currentMagic);
}

void PVECombatManager::AbsorbOrbs(GameAlienController& hittedAlien, float currentMagic) {
    // Hits on allies are ignored here; only the enemy row takes its magic from player2Aliens.
    if (hittedAlien.GroupType() != GroupType::Enemy) return;
    const GameAlienGroup* enemies = EnemyAliens();
    const CombatSnapshot* last = LastCombatSnapshot();
    if (enemies == nullptr || last == nullptr || !last->player2Aliens) {
        Log().Error(std::string(k_reader) + ": no enemy row or enemy snapshot for the magic of a hit");
        return;
    }
    const std::int32_t i = enemies->GetAlienPosition(&hittedAlien);
    const auto& entries = last->player2Aliens->gameAliens;
    // The row position doubles as the index into the snapshot: the enemy at position 2 takes entry
    // 2. With three entries, position 3 is logged and skipped, as is a negative position.
    if (i < 0 || static_cast<std::size_t>(i) >= entries.size()) {
        Log().Error(std::string(k_reader) + ": hit enemy at " + std::to_string(i) + " outside the snapshot's " +
                    std::to_string(entries.size()) + " enemies");
        return;
    }
    hittedAlien.PVEAbsorbOrbs(entries[static_cast<std::size_t>(i)], currentMagic);
}

engine::Vector3 PVECombatManager::GetProjectileSpawnPosition(const GameAlienController& alien) const {
    return alien.GetAlienPosition() + k_projectileLift;
}

// Looks at normal attacks only; a snapshot whose sole enemy action is an ultimate gives false.
bool PVECombatManager::EnemiesAttack() const {
    const CombatSnapshot* last = LastCombatSnapshot();
    if (last == nullptr) return false;
    for (const AlienAttacker& entry : last->alienAttackers) {
        if (entry.Attacker.alienModel.GroupType == GroupType::Enemy) return true;
    }
    return false;
}

// Each stage is awaited, so no normal attack begins before the last ultimate is over. With no
// enemy action the stages still run, and OnPVEAlienStopAttacking is still raised, so a listener
// waiting for it is released.
engine::Routine PVECombatManager::MakePveAttacks() {
    co_await EnemyUltimateWithDelay();
    co_await EnemyAttackWithDelay();
    RefreshCooldown();
    OnPVEAlienStopAttacking();
}

engine::Routine PVECombatManager::EnemyUltimateWithDelay() {
    // Copied: the history may grow while the routine waits.
    std::vector<AlienUltimate> ultimates;
    if (const CombatSnapshot* last = LastCombatSnapshot()) {
        for (const AlienUltimate& entry : last->alienUltimateAttackers) {
            if (entry.AlienUltimateAttack.Attacker.alienModel.GroupType == GroupType::Enemy) ultimates.push_back(entry);
        }
    }
    for (const AlienUltimate& entry : ultimates) {
        const AlienAttacker& record = entry.AlienUltimateAttack;
        co_await PlayCinematic(record.Attacker.alienModel.Name, false);

        // Looked up after the cinematic, because a pointer taken before that wait could be stale
        // by now. If the creature or the row is missing, this ultimate is skipped, including its
        // start event and the sync.
        GameAlienController* found = CreatureOf(record.Attacker, "enemy ultimate");
        const GameAlienGroup* enemies = EnemyAliens();
        if (found == nullptr || enemies == nullptr) continue;
        // Kept for use after the wait below, when the raw pointer may no longer be valid.
        const engine::Ref<GameAlienController> creature(*found);
        const std::int32_t position = enemies->GetAlienPosition(found);
        // The same position picks the creature on the rules side, so the row on screen and the
        // rules' enemy group must be in the same order.
        GameAlienResolver* alien = m_combatResolver != nullptr
                                       ? m_combatResolver->GetPlayer(GroupType::Enemy).FocusedAlien(position)
                                       : nullptr;

        OnPVEAlienStartAttacking();
        found->UseUltimate();
        // Stays 0 when the ultimate cannot be shown, so the code below still clears the creature's
        // flag and syncs the row without a presentation to time.
        float length = 0.f;
        if (alien == nullptr || !found->Ultimate) {
            Log().Error(std::string(k_reader) + ": the enemy ultimate of " + record.Attacker.alienModel.Name +
                        (alien == nullptr ? " has no creature in the rules" : " has no presentation") +
                        "; it is not shown");
        } else {
            length = found->Ultimate->UseUltimate(*alien, record, *this);
        }
        co_await engine::WaitForSeconds{length};
        // UseUltimate on the presentation returns how long it lasts; the flag is cleared only
        // after that time, and only if the creature still exists.
        if (GameAlienController* user = creature.Get()) user->IsUsingHisUltimate = false;
        SyncAllAliensEndTurn();
    }
}

engine::Routine PVECombatManager::EnemyAttackWithDelay() {
    // Copied out of the snapshot for the same reason as the ultimates: the loops below suspend,
    // and the history may grow meanwhile.
    std::vector<AlienAttacker> attackers;
    if (const CombatSnapshot* last = LastCombatSnapshot()) {
        for (const AlienAttacker& entry : last->alienAttackers) {
            if (entry.Attacker.alienModel.GroupType == GroupType::Enemy) attackers.push_back(entry);
        }
    }
    for (const AlienAttacker& entry : attackers) {
        OnPVEAlienStartAttacking();
        // All attackers charge together in this loop and share the single wait after it; their
        // attacks then follow one by one, each awaited before the next.
        if (GameAlienController* creature = CreatureOf(entry.Attacker, "enemy attacker")) creature->ChargeAttack(true);
    }
    co_await engine::WaitForSeconds{GameplayValue(k_reader, "k_TimeBetweenOrbsAbsorbAndAttack", 0.f)};
    for (const AlienAttacker& entry : attackers) {
        co_await Attack(entry.Attacker, entry.AlienDefenderDamage, false, 0.f);
    }
    // Without attackers the charge wait above has still passed, but the closing wait and the sync
    // are left out.
    if (attackers.empty()) co_return;
    co_await engine::WaitForSeconds{GameplayValue(k_reader, "k_attackDuration", 0.f)};
    co_await engine::NextFrame{};
    SyncAllAliensEndTurn();
}

void PVECombatManager::ActivateCooldown() {
    if (GameAlienGroup* enemies = EnemyAliens()) {
        for (GameAlienController* alien : enemies->Aliens()) alien->ActivateCooldown(true);
    }
}

void PVECombatManager::RefreshCooldown() {
    const GameAlienGroup* enemies = EnemyAliens();
    const CombatSnapshot* last = LastCombatSnapshot();
    if (enemies == nullptr || last == nullptr || !last->player2Aliens) {
        Log().Error(std::string(k_reader) + ": no enemy row or enemy snapshot to refresh the cooldowns from");
        return;
    }
    const auto& entries = last->player2Aliens->gameAliens;
    const auto& row = enemies->AllAliens();
    // Pairs creatures and entries by index and stops at the shorter list. The full row is used,
    // empty slots included, because leaving those out would shift later creatures onto the wrong
    // entry.
    for (std::size_t i = 0; i < row.size() && i < entries.size(); ++i) {
        if (GameAlienController* alien = row[i].Get()) alien->RefreshCooldown(entries[i].alienModel.PVECurrentCooldown);
    }
}

void PVECombatManager::CheckCombatWithSnapshot(const CombatSnapshot* cs) const {
    if (cs == nullptr) cs = LastCombatSnapshot();
    if (cs == nullptr) {
        Log().Error(std::string(k_reader) + ": no combat snapshot to check the creatures against");
        return;
    }
    DiffSnap(AllyAliens(), cs->player1Aliens, "Allies");
    DiffSnap(EnemyAliens(), cs->player2Aliens, "Enemies");
}

void PVECombatManager::CheckCombatWithSnapshot_(const CombatSnapshot* cs) const {
    if (cs == nullptr) cs = LastCombatSnapshot();
    if (cs == nullptr) {
        Log().Error(std::string(k_reader) + ": no combat snapshot to check the creatures against");
        return;
    }
    // The empty label is what selects the undetailed mode in DiffSnap.
    DiffSnap(AllyAliens(), cs->player1Aliens, {});
    DiffSnap(EnemyAliens(), cs->player2Aliens, {});
}

void PVECombatManager::DiffSnap(const GameAlienGroup* row, const std::optional<AlienGroupSnapshot>& group,
                                const std::string& label) const {
    // Labelled: alive creatures only, each difference with both values.
    // Unlabelled: every creature, one bare line per difference.
    const bool detailed = !label.empty();
    if (row == nullptr || !group) {
        Log().Error(std::string(k_reader) + ": " + (detailed ? label : "a row") +
                    " cannot be checked: no row or no snapshot entries");
        return;
    }
    const auto& entries = group->gameAliens;
    const auto& creatures = row->AllAliens();
    const auto report = [&](const std::string& what, const std::string& name, const std::string& own,
                            const std::string& theirs) {
        if (!detailed) {
            Log().Error(what + " SYNC PROBLEM WITH --->" + name);
            return;
        }
        Log().Error(label + " " + what + " SYNC PROBLEM WITH --->" + name);
        Log().Error("View: " + own + ", resolver: " + theirs);
    };
    for (std::size_t i = 0; i < creatures.size(); ++i) {
        const GameAlienController* alien = creatures[i].Get();
        // Skipping an empty slot or a dead creature leaves i in step with the snapshot, since the
        // index counts slots and not the creatures checked.
        if (alien == nullptr || (detailed && !alien->IsAlive())) continue;
        // A row longer than the snapshot is reported creature by creature; surplus snapshot
        // entries produce no message.
        if (i >= entries.size()) {
            Log().Error(label + (detailed ? ": " : "") + alien->AlienName() + " at " + std::to_string(i) +
                        " has no snapshot entry");
            continue;
        }
        const GameAlienModel& own = alien->GetAlienModel();
        const GameAlienModel& theirs = entries[i].alienModel;
        if (own.CurrentEnergy != theirs.CurrentEnergy) {
            report("ENERGY", own.Name, std::to_string(own.CurrentEnergy), std::to_string(theirs.CurrentEnergy));
        }
        // An exact float comparison, without tolerance: even a difference in the last digit is
        // reported, and FloatText prints enough digits for the two values to look different.
        if (own.CurrentMagic != theirs.CurrentMagic) {
            report("MAGIC", own.Name, FloatText(own.CurrentMagic), FloatText(theirs.CurrentMagic));
        }
        if (own.UltimateAvailable != theirs.UltimateAvailable) {
            report(detailed ? "ULTIMATE" : "ULTIMATE AVAILABLE", own.Name, BoolText(own.UltimateAvailable),
                   BoolText(theirs.UltimateAvailable));
        }
    }
}

// Adds the banner view to the references the base class declares.
void PVECombatManager::DeclareAssetFields(shell::AssetFields& fields) {
    CombatManager::DeclareAssetFields(fields);
    fields.Reference(m_combatView);
}

}  // namespace battle
