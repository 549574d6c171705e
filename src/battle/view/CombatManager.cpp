/*
 * Replays on screen what the battle rules have already decided. For a move, CollectMatchOrbs and
 * ExplodeNotCollectedOrbs show its recorded steps, then MakeAllAliensAttack starts coroutines that
 * wait for the orbs, play the acting side's attacks, show the recorded damage and sync the
 * creatures. An ultimate goes through UseUltimate, which asks the resolver first and plays what it
 * recorded. m_moveGeneration ties flights and waits to their move, so a late one cannot disturb
 * the next. The resolver has to be set before a method that reads a snapshot can do its work.
 */
#include "battle/view/CombatManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <string>
#include <utility>

#include "backend/LoginHandler.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/CombatResolver.h"
#include "battle/rules/GameAlienGroupResolver.h"
#include "battle/rules/GameAlienResolver.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/rules/PVPClientMessage.h"
#include "battle/rules/SnapshotManager.h"
#include "battle/view/BattleViewValues.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/ProjectileManager.h"
#include "battle/view/ReferenceVault.h"
#include "battle/view/UltimateCinematicController.h"
#include "battle/view/UltimateManager.h"
#include "board/rules/OrbType.h"
#include "board/view/OrbResources.h"
#include "data/SpeciesManager.h"
#include "data/TablesError.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"
#include "logging/Logger.h"
#include "modes/MatchmakingManager.h"
#include "shell/BackButtonManager.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"
#include "shell/widgets/ButtonEvents.h"
#include "json/Json.h"

namespace battle {
namespace {

constexpr std::string_view k_reader = "CombatManager";
// Sorting order of a flying orb, above the board's orbs.
constexpr int k_flyingOrbSortingOrder = 10;
// A projectile starts this much nearer the camera than its spawn point.
constexpr engine::Vector3 k_projectileLift{0.f, 0.f, 0.1f};

void Warn(const std::string& message) { logging::Logger::Instance().Warning("CombatManager: " + message); }

// Reads a missing value as 0, which suits durations and strengths. A scale needs GameplayValue
// with a fallback of 1, as Attack does for k_projectileScale.
float Gameplay(std::string_view name) { return GameplayValue(k_reader, name, 0.f); }

// Missing login data counts as effects switched off.
bool SoundEffectsOn() {
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    return login != nullptr && login->SoundFxEnabled;
}

// Runs `play` on the sound service when effects are on; a run without one logs.
template <class Play>
void PlaySoundEffect(Play play) {
    if (!SoundEffectsOn()) return;
    try {
        play(shell::SoundService::Instance());
    } catch (const std::logic_error& error) {
        Warn(std::string("no sound: ") + error.what());
    }
}

// Euler angles (degrees) that turn an object's forward axis (+z) along `direction`.
engine::Vector3 LookAlong(engine::Vector3 direction) {
    constexpr float k_degrees = 180.f / std::numbers::pi_v<float>;
    const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // The pitch is negated because a positive turn about x tips +z downwards. A direction of (0,
    // 1, 1) has a flat length of 1 and gives a pitch of -45 and a yaw of 0; (1, 0, 0) gives a yaw
    // of 90. Roll stays 0.
    return {-std::atan2(direction.y, flat) * k_degrees, std::atan2(direction.x, direction.z) * k_degrees, 0.f};
}

bool HasElement(const std::vector<AlienSnapshot>& aliens, board::ElementType element) {
    for (const AlienSnapshot& alien : aliens) {
        if (alien.alienModel.AlienType == element) return true;
    }
    return false;
}

}  // namespace

// ---- Set-up and binding ---------------------------------------------------------------------------

void CombatManager::Init(GameMode mode) {
    m_mode = mode;
    engine::Engine& engine = GetEngine();
    if (m_collectOrbsPool) m_collectOrbsPool->DestroyPool();
    m_collectOrbsPool = std::make_unique<OrbPool>(engine, m_orbTemplate, &GetGameObject(), k_poolSize);
    if (m_explotionOrbPool) m_explotionOrbPool->DestroyPool();
    m_explotionOrbPool = std::make_unique<ExplosionPool>(engine, m_explosionTemplate, &GetGameObject(), k_poolSize);

    // Cleared first, so that without a ReferenceVault the reference ends empty instead of keeping
    // an earlier one. CollectMatchOrbs then hands the flying orbs null sprites.
    m_orbResources.Reset();
    if (const engine::Ref<ReferenceVault> vault = ReferenceVault::Instance()) m_orbResources = vault->m_orbResources;
    if (!m_orbResources) Warn("the scene registry has no orb sprites; flying orbs keep their template's look");

    // The callbacks below hold this Ref and look the manager up when they run, because the rows
    // and the back-button manager may call them after this component has gone.
    const engine::Ref<CombatManager> self(*this);
    for (GameAlienGroup* row : {AllyAliens(), EnemyAliens()}) {
        if (row == nullptr) continue;
        row->OnAllAliensDied = [self](GroupType side) {
            if (CombatManager* manager = self.Get()) manager->BattleResult(side);
        };
    }
    if (GameAlienGroup* enemies = EnemyAliens()) {
        enemies->OnEnemyAlienDie = [self](GameAlienController& alien) {
            if (CombatManager* manager = self.Get()) manager->EnemyAlienDie(alien);
        };
    }
    OnOrbsAbsorbed.Add([self] {
        if (CombatManager* manager = self.Get()) manager->OrbsAbsorbed();
    });

    shell::BackButtonManager* back = shell::BackButtonManager::Instance();
    if (back == nullptr) {
        Warn("no back-button manager; the back key does not open the settings");
    } else {
        back->ChangeExitAction([self] {
            // The settings handler is read when the back action runs, not here, so it may be
            // assigned after Init.
            CombatManager* manager = self.Get();
            if (manager != nullptr && manager->m_settingsOnOpenClicked) manager->m_settingsOnOpenClicked();
        });
    }
}

// Kept as a bare pointer: the resolver must outlive its use here. Until one is set,
// LastCombatSnapshot returns null, and the methods that build rows from the latest snapshot only
// log a warning.
void CombatManager::SetCombatResolver(CombatResolver& cResolver) { m_combatResolver = &cResolver; }

void CombatManager::SetAlienTemplates(std::shared_ptr<const engine::ObjectTemplate> allyTemplate,
                                      std::shared_ptr<const engine::ObjectTemplate> enemyTemplate) {
    for (GameAlienGroup* row : {AllyAliens(), EnemyAliens()}) {
        if (row != nullptr) row->SetAlienTemplates(allyTemplate, enemyTemplate);
    }
}

// Builds the row from the newest snapshot, so it has to follow the rules' first one. Without a
// snapshot nothing is built and the callback is dropped, not kept for later.
void CombatManager::RegisterOnClickAllyFunction(AlienCallback callback) {
    const CombatSnapshot* snapshot = LastCombatSnapshot();
    if (snapshot == nullptr) {
        Warn("no combat snapshot to build the ally row from");
        return;
    }
    RegisterOnClickAllyFunctionAfterSnapshot(std::move(callback), *snapshot);
}

void CombatManager::RegisterOnClickAllyFunctionAfterSnapshot(AlienCallback callback, const CombatSnapshot& cSnapshot) {
    GameAlienGroup* row = AllyAliens();
    if (row == nullptr) {
        Warn("no ally row");
        return;
    }
    if (!cSnapshot.player1Aliens) {
        Warn("the snapshot has no ally squad; the ally row is left as it is");
        return;
    }
    // Initialize comes before the listeners, since they go on the creatures the row holds
    // afterwards. A later Initialize of the row therefore calls for registering the callback
    // again.
    row->Initialize(cSnapshot.player1Aliens->gameAliens, m_mode);
    for (GameAlienController* alien : row->Aliens()) {
        const engine::Ref<GameAlienController> tapped(*alien);
        // The creature's own button and its energy button lead to the same callback. Either may be
        // absent, and an empty callback adds no listener at all.
        for (shell::ButtonEvents* events : {alien->ButtonEvents.Get(), alien->EnergyButtonEvents.Get()}) {
            if (events == nullptr || !callback) continue;
            events->onClick.AddListener([tapped, callback] {
                if (GameAlienController* creature = tapped.Get()) callback(*creature);
            });
        }
    }
}

void CombatManager::RegisterOnClickEnemyFunction(AlienCallback callback, const std::vector<data::AlienData>&) {
    const CombatSnapshot* snapshot = LastCombatSnapshot();
    if (snapshot == nullptr) {
        Warn("no combat snapshot to build the enemy row from");
        return;
    }
    BuildEnemyRow(std::move(callback), *snapshot);
}

void CombatManager::RegisterOnClickEnemyFunctionAfterSnapshot(AlienCallback callback, const CombatSnapshot& cSnapshot) {
    BuildEnemyRow(std::move(callback), cSnapshot);
}

void CombatManager::BuildEnemyRow(AlienCallback callback, const CombatSnapshot& cSnapshot) {
    // Copied before the row and the squad are checked, so m_targetCallback is up to date even when
    // the row cannot be built. The original is moved into the row at the end.
    m_targetCallback = callback;
    GameAlienGroup* row = EnemyAliens();
    if (row == nullptr) {
        Warn("no enemy row");
        return;
    }
    if (!cSnapshot.player2Aliens) {
        Warn("the snapshot has no enemy squad; the enemy row is left as it is");
        return;
    }
    row->Initialize(cSnapshot.player2Aliens->gameAliens, m_mode, std::move(callback));
}

void CombatManager::RegisterOnHoldFunction(AlienCallback downCallback, std::function<void(bool)> upCallback) {
    // Both rows must be built before this call: the listeners go on the creatures present now, and
    // ones added later get none.
    for (GameAlienController* alien : AliveCreatures()) {
        const engine::Ref<GameAlienController> held(*alien);
        for (shell::ButtonEvents* events : {alien->ButtonEvents.Get(), alien->EnergyButtonEvents.Get()}) {
            if (events == nullptr) continue;
            if (downCallback) {
                events->onLongPressDown.AddListener([held, downCallback] {
                    if (GameAlienController* creature = held.Get()) downCallback(*creature);
                });
            }
            // The release passes false and names no creature, so unlike the press it does not
            // check whether the held one still exists.
            if (upCallback) events->onLongPressUp.AddListener([upCallback] { upCallback(false); });
        }
    }
}

void CombatManager::InitUltimateCinematicPopupAliens() {
    UltimateCinematicController* cinematic = m_ultimateCinematicController.Get();
    if (cinematic == nullptr) return;
    const CombatSnapshot* snapshot = LastCombatSnapshot();
    if (snapshot == nullptr) {
        Warn("no combat snapshot for the cinematic's images");
        return;
    }
    // Player 1's creatures come before player 2's, and an absent squad adds nothing: three allies
    // without an enemy squad give a list of three.
    std::vector<AlienSnapshot> aliens;
    for (const auto& squad : {snapshot->player1Aliens, snapshot->player2Aliens}) {
        if (squad) aliens.insert(aliens.end(), squad->gameAliens.begin(), squad->gameAliens.end());
    }
    cinematic->InstantiateAliens(aliens);
}

void CombatManager::ClearGameAlienControllers() {
    for (GameAlienGroup* row : {AllyAliens(), EnemyAliens()}) {
        if (row != nullptr) row->DestroyAlienObjects();
    }
}

void CombatManager::ContinueGame() {
    if (GameAlienGroup* enemies = EnemyAliens()) enemies->StopFanfare();
    if (GameAlienGroup* allies = AllyAliens()) allies->ResetAlienDeads();
}

void CombatManager::SyncAllAliensEndTurn() {
    for (GameAlienGroup* row : {AllyAliens(), EnemyAliens()}) {
        if (row == nullptr) continue;
        // AllAliens holds Refs, so an entry whose creature has gone is passed over. The attack
        // routines call this after their closing pause, so the sync does not run ahead of the hits
        // just shown.
        for (const auto& entry : row->AllAliens()) {
            if (GameAlienController* alien = entry.Get()) alien->SyncEndTurn();
        }
    }
}

void CombatManager::StopAlienAnimations() {
    GameAlienGroup* winners = m_winner == GroupType::Ally ? AllyAliens() : EnemyAliens();
    if (winners == nullptr) return;
    for (GameAlienController* alien : winners->Aliens()) alien->PauseAnimation();
}

// ---- Virtual slots --------------------------------------------------------------------------------

void CombatManager::BattleResult(GroupType) {}

void CombatManager::EnemyLose() {}

// Called once a hit has been shown, provided the attacker still exists: for a hit from
// ProjectileHit whatever its outcome, and from UltimateHits only when the target is an enemy left
// dead. The number is Item3 of the damage record.
void CombatManager::AttackEnd(bool, GameAlienController&, GameAlienController&, float) {}

engine::Vector3 CombatManager::GetProjectileSpawnPosition(const GameAlienController& alien) const {
    return alien.GetCollectAndShootPoint();
}

// ---- Move replay ----------------------------------------------------------------------------------

void CombatManager::CollectMatchOrbs(const OrbList& boardOrbs, std::int32_t index) {
    // Step 0 opens a new move and must be played before the others. Raising the counter here makes
    // flights still in the air from the previous move fail FlightLanded's test, so they cannot
    // lower the new move's count.
    if (index == 0) {
        // The first step of a move: nothing of the move before counts any more.
        ++m_moveGeneration;
        m_outstandingFlights = 0;
        m_allAbsorbed = false;
        m_allExploded = false;
    }
    const CombatSnapshot* snapshot = LastCombatSnapshot();
    if (snapshot == nullptr) {
        Warn("no combat snapshot; the orbs of step " + std::to_string(index) + " fly nowhere");
        return;
    }
    const auto& steps = snapshot->AliensMagicAfterOrbsCollect;
    if (index < 0 || index >= static_cast<std::int32_t>(steps.size())) {
        Warn("step " + std::to_string(index) + " is outside the move's " + std::to_string(steps.size()) +
             " recorded steps; its orbs fly nowhere");
        return;
    }
    // Copied: the flights outlive this call, the history may grow meanwhile.
    const std::vector<AlienSnapshot> aliens = steps[static_cast<std::size_t>(index)].aliens;
    // The row comes from the side stored in the snapshot, not from m_actualPlayer, so the orbs fly
    // to the side that made the recorded move.
    GameAlienGroup* row = snapshot->actualPlayerGroup == GroupType::Enemy ? EnemyAliens() : AllyAliens();
    if (row == nullptr || aliens.empty()) return;

    const float minTime = Gameplay("k_absorbedOrbsMinTime");
    const float maxTime = Gameplay("k_absorbedOrbsMaxTime");
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    // One time is drawn for the whole step, so its orbs land together: bounds of 0.4 and 0.6 might
    // give 0.5 for all of them. A maximum that is missing or 0 leaves the minimum in force, and
    // with both missing the duration is 0.
    const float duration = maxTime > 0.f ? tweens.Random().Range(minTime, maxTime) : minTime;

    const engine::Ref<CombatManager> self(*this);
    const std::uint32_t generation = m_moveGeneration;
    for (const AlienSnapshot& collector : aliens) {
        GameAlienController* creature = row->GetAlienAtPosition(collector.squadPosition);
        if (creature == nullptr) {
            Warn("no creature at squad position " + std::to_string(collector.squadPosition) + " to collect orbs");
            continue;
        }
        const engine::Ref<GameAlienController> target(*creature);
        // Each orb is tested against each collector without stopping at the first match. Two
        // collectors of one element and three orbs of it make six flights, three to each creature.
        for (board::OrbController* orb : boardOrbs) {
            if (orb == nullptr || orb->GetElementType() != collector.alienModel.AlienType) continue;
            creature->ShowCollectedOrbs(true, true);
            board::OrbController* flying = m_collectOrbsPool ? m_collectOrbsPool->GetObjectFromPool() : nullptr;
            if (flying != nullptr) {
                engine::GameObject& object = flying->GetGameObject();
                if (auto* sprite = object.GetComponentInChildren<engine::SpriteRenderer>(true)) {
                    sprite->SetSortingOrder(k_flyingOrbSortingOrder);
                }
                const engine::GameObject& from = orb->GetGameObject();
                object.SetPosition(from.Position());
                const board::OrbResources* resources = m_orbResources.Get();
                flying->SetType(orb->GetElementType(),
                                resources != nullptr
                                    ? resources->GetOrbSprites(orb->GetElementType(), board::OrbType::BoardOrb)
                                    : nullptr,
                                resources, board::OrbType::BoardOrb);
                // The board orb's world scale becomes the flying orb's local scale, so the two
                // look the same size as long as the flying orb's parents are unscaled.
                const engine::Vector3 scale = from.LossyScale();
                object.SetLocalScale(scale);
                const engine::Ref<engine::GameObject> flight(object);
                // Counted before the tweens are made. Were a tween to complete at once with the
                // count still 0, FlightLanded would ignore it, and the count raised afterwards
                // would hold up the attacks until the time limit.
                ++m_outstandingFlights;
                tweens.Move(object, creature->GetCollectAndShootPoint(), duration).OnComplete([flight] {
                    if (engine::GameObject* landed = flight.Get()) landed->SetLocalScale({1.f, 1.f, 1.f});
                });
                // Both tweens run for the same time, but only this one reports the landing, so a
                // flight lowers the count once. The orb shrinks to half its width on the way, from
                // 1.2 to 0.6 for example; the move's completion sets the scale back to 1 for the
                // object's next use.
                tweens.Scale(object, scale.x * 0.5f, duration).OnComplete([self, flight, target, generation] {
                    if (GameAlienController* collecting = target.Get()) collecting->SetCollectedOrbsAmount();
                    if (engine::GameObject* landed = flight.Get()) landed->SetActive(false);
                    if (CombatManager* manager = self.Get()) manager->FlightLanded(generation);
                });
            } else {
                Warn("no flying orb from the pool; the orb is counted as arrived");
                creature->SetCollectedOrbsAmount();
            }
            // Runs for each matching orb, with or without a flying copy, and at launch: the
            // landing itself only calls SetCollectedOrbsAmount.
            creature->CollectOrb(collector.alienModel, false);
        }
    }
}

void CombatManager::FlightLanded(std::uint32_t generation) {
    // A landing counts only for the move that launched it. If two flights of move 4 are in the air
    // when move 5 begins, they arrive carrying 4 and leave move 5's count alone. The second test
    // keeps the count from going below 0.
    if (generation != m_moveGeneration || m_outstandingFlights <= 0) return;
    if (--m_outstandingFlights == 0) m_allAbsorbed = true;
}

// Handles the orbs of a step that none of its collectors claims. For step 0, CollectMatchOrbs has
// to be called first: it clears m_allExploded, which this method may already set when the move has
// a single step.
void CombatManager::ExplodeNotCollectedOrbs(const OrbList& boardOrbs, std::int32_t index) {
    const CombatSnapshot* snapshot = LastCombatSnapshot();
    if (snapshot == nullptr) return;
    const auto& steps = snapshot->AliensMagicAfterOrbsCollect;
    if (index < 0 || index >= static_cast<std::int32_t>(steps.size())) {
        Warn("step " + std::to_string(index) + " is outside the move's recorded steps; its orbs are not exploded");
        return;
    }
    const std::vector<AlienSnapshot>& aliens = steps[static_cast<std::size_t>(index)].aliens;
    const bool sound = SoundEffectsOn();
    bool collected = false;
    bool exploded = false;
    for (board::OrbController* orb : boardOrbs) {
        if (orb == nullptr) continue;
        if (HasElement(aliens, orb->GetElementType())) {
            collected = true;
            continue;
        }
        // Raised when the last step without collectors is reached, not when an effect has
        // finished, and ahead of the checks that can skip the effect. DelayBeforeAttack thus never
        // waits for an explosion that is not played.
        if (IsLastMatch(false, index)) m_allExploded = true;
        exploded = true;
        if (!sound) continue;
        board::MatchVFXComponent* explosion = m_explotionOrbPool ? m_explotionOrbPool->GetObjectFromPool() : nullptr;
        engine::GameObject* container = m_explotionOrbPool ? m_explotionOrbPool->GetContainer() : nullptr;
        if (explosion != nullptr && container != nullptr) explosion->Play(*container, *orb, 0.f);
    }
    // A step without collectors whose orbs were all handled (or that had
    // none) lets the end of the move go on, as its last explosion would.
    if (aliens.empty() && IsLastMatch(false, index)) m_allExploded = true;
    // The two sounds are started after the loop, so each is heard at most once per step however
    // many orbs it has. A step with both claimed and unclaimed orbs plays both.
    if (exploded)
        PlaySoundEffect([](shell::SoundService& sounds) { sounds.PlayGated(shell::SoundsDictionary::NOCOLLECT_ORB); });
    if (collected) {
        PlaySoundEffect([this](shell::SoundService& sounds) {
            sounds.PlayCyclically(shell::SoundsDictionary::COLLECT_ORBS_UP, audioPointer);
        });
    }
}

// Counts pairs of orb and collector, not distinct orbs, in the same way as CollectMatchOrbs sends
// its flights. Three orbs of an element that two creatures collect count as 6; null orbs count as
// nothing.
std::int32_t CombatManager::GetTotalMatchOrbs(const OrbList& orbs, const std::vector<AlienSnapshot>& aliens) {
    std::int32_t total = 0;
    for (const AlienSnapshot& alien : aliens) {
        for (const board::OrbController* orb : orbs) {
            if (orb != nullptr && orb->GetElementType() == alien.alienModel.AlienType) ++total;
        }
    }
    return total;
}

bool CombatManager::IsLastMatch(bool toAbsorb, std::int32_t index) {
    // Asking about step 0 also clears the flag of the kind asked for. A caller that raises the
    // flag must therefore do so after this call, never before it.
    if (index == 0) (toAbsorb ? m_allAbsorbed : m_allExploded) = false;
    return IsLastStep(LastCombatSnapshot(), toAbsorb, index);
}

// A step with collectors is an absorbing one, a step without is an exploding one, and the answer
// is true when no step after `index` is of the kind asked for. With steps absorb, absorb, explode
// and toAbsorb true, index 0 gives false and index 1 gives true. Index -1 looks at the whole move,
// so true then means it has no such step. A missing snapshot gives true, which leaves nothing to
// wait for.
bool CombatManager::IsLastStep(const CombatSnapshot* snapshot, bool toAbsorb, std::int32_t index) {
    if (snapshot == nullptr) return true;
    const auto& steps = snapshot->AliensMagicAfterOrbsCollect;
    for (std::size_t step = static_cast<std::size_t>(std::max(index + 1, 0)); step < steps.size(); ++step) {
        const bool collects = !steps[step].aliens.empty();
        if (collects == toAbsorb) return false;
    }
    return true;
}

void CombatManager::MakeAllAliensAttack() {
    // The record, the acting row and the move counter are taken now, because the history and the
    // turn may move on while the routine waits. Sharing ownership of the record keeps it alive
    // through both routines. Without a resolver it stays null: no attack plays, but the events at
    // the end are still invoked.
    std::shared_ptr<const GameSnapshot> move;
    if (m_combatResolver != nullptr) move = m_combatResolver->GetSnapshotManager().GetLastGameSnapshotShared();
    StartCoroutine(DelayBeforeAttack(std::move(move), m_actualPlayer, m_moveGeneration), "DelayBeforeAttack");
}

// Waits for the flights, then for the unclaimed orbs, then lets the collectors glow and hands over
// to MakeAllAliensAttackWithDelay. Both waits share one limit counted from `start`: if the flights
// use it all up, the second wait is over at its first check. A timeout is logged and the move goes
// on, so a lost landing cannot hang the battle.
engine::Routine CombatManager::DelayBeforeAttack(std::shared_ptr<const GameSnapshot> move,
                                                 engine::Ref<GameAlienGroup> actingRow, std::uint32_t generation) {
    const double start = GetEngine().Clock().TimeAsDouble();
    const auto timedOut = [this, start] {
        return GetEngine().Clock().TimeAsDouble() - start >= static_cast<double>(k_absorbWaitLimitSeconds);
    };
    // The flights and explosions counted are the latest move's: once the next move has
    // begun, this one's are no longer counted, and the flags are the next move's to wait
    // on and to clear.
    const auto superseded = [this, generation] { return m_moveGeneration != generation; };
    if (m_outstandingFlights > 0 && !superseded()) {
        engine::WaitUntil landed{
            [this, timedOut, superseded] { return m_outstandingFlights == 0 || superseded() || timedOut(); }};
        co_await landed;
        if (m_outstandingFlights > 0 && !superseded()) {
            Warn(std::to_string(m_outstandingFlights) + " orb flights had not landed after " +
                 std::to_string(k_absorbWaitLimitSeconds) + " s; the attacks go on");
        }
    }
    const CombatSnapshot* record = move ? &move->combatSnapshot : nullptr;
    if (!superseded()) m_allAbsorbed = false;
    // Index -1 asks about the whole move, so this wait is entered only when some step had no
    // collectors. The flag may be up already, when the last such step was handled before the
    // flights landed.
    if (!IsLastStep(record, false, -1) && !m_allExploded && !superseded()) {
        engine::WaitUntil handled{[this, timedOut, superseded] { return m_allExploded || superseded() || timedOut(); }};
        co_await handled;
        if (!m_allExploded && !superseded()) {
            Warn("the unclaimed orbs of the move were not all handled after " +
                 std::to_string(k_absorbWaitLimitSeconds) + " s; the attacks go on");
        }
    }
    if (!superseded()) m_allExploded = false;
    // Invoked after a timeout too. Init has added OrbsAbsorbed to this event, so the collect
    // sounds start over for the next move.
    OnOrbsAbsorbed.Invoke();

    const GameAlienGroup* acting = actingRow.Get();
    if (acting == nullptr) Warn("no side is acting; the move's attacks are not shown");
    bool attacks = false;
    if (record != nullptr && acting != nullptr) {
        for (const AlienAttacker& entry : record->alienAttackers) {
            // The same side test as in MakeAllAliensAttackWithDelay: the glow and its pause are
            // spent only when at least one recorded attack will be played.
            attacks = attacks || entry.Attacker.alienModel.GroupType == acting->GroupType();
        }
    }
    if (attacks) {
        // The glow goes to the ally row even on a rival's move: the glow shows
        // only where a collector shows, which is on the moving side.
        if (GameAlienGroup* allies = AllyAliens()) {
            for (GameAlienController* alien : allies->Aliens()) alien->ChargeAttack(false);
        }
        co_await engine::WaitForSeconds{Gameplay("k_TimeBetweenOrbsAbsorbAndAttack")};
    }
    // Invoked for either side's move, and also when no attack follows, so a listener must not take
    // it as proof of an attack.
    OnAllyStartAttack.Invoke();
    StartCoroutine(MakeAllAliensAttackWithDelay(std::move(move), std::move(actingRow)), "MakeAllAliensAttackWithDelay");
}

engine::Routine CombatManager::MakeAllAliensAttackWithDelay(std::shared_ptr<const GameSnapshot> move,
                                                            engine::Ref<GameAlienGroup> actingRow) {
    std::vector<AlienAttacker> attackers;
    if (move) attackers = move->combatSnapshot.alienAttackers;
    const GameAlienGroup* acting = actingRow.Get();
    if (acting != nullptr) {
        // Read before the first wait. The row may be gone after a co_await, so the pointer is not
        // used again inside the loop.
        const GroupType side = acting->GroupType();
        for (const AlienAttacker& entry : attackers) {
            if (entry.Attacker.alienModel.GroupType != side) continue;
            // Attackers take turns because each attack is awaited. An ordinary attack ends when
            // its last projectile is thrown, not when it lands; the pause after the loop is the
            // time those projectiles have to arrive before the creatures are synced.
            co_await Attack(entry.Attacker, entry.AlienDefenderDamage, false, 0.f);
        }
    }
    co_await engine::WaitForSeconds{k_afterAttacksSeconds};
    SyncAllAliensEndTurn();
    OnAttackEnd.Invoke();
}

// The arguments are taken by value because the routine lives on across its waits, when a reference
// into the caller's data might no longer be valid. After the wind-up it either passes everything
// to UltimateHits or throws one projectile per target, with the damage following at the impact.
engine::Routine CombatManager::Attack(AlienSnapshot attacker, std::vector<DefenderDamage> AlienDefenderDamage,
                                      bool isUltimate, float delay) {
    co_await engine::WaitForSeconds{delay};
    GameAlienController* creature = CreatureOf(attacker, "attacker");
    if (creature == nullptr) co_return;
    const engine::Ref<GameAlienController> ac(*creature);
    creature->Attack();
    if (SoundEffectsOn()) {
        const std::string key = AttackSoundKey(creature->SpecieName(), attacker.alienModel.SpecieName);
        if (!key.empty()) PlayBattleSound(key);
    }
    co_await engine::WaitForSeconds{k_attackWindUpSeconds};
    // The creature may be destroyed during a wait, so its plain pointer is fetched again from the
    // Ref here and after the pause between projectiles.
    creature = ac.Get();
    if (creature == nullptr) {
        Warn("the attacker went during its attack");
        co_return;
    }
    creature->ShowCollectedOrbs(false, false);

    if (isUltimate) {
        co_await UltimateHits(ac, std::move(AlienDefenderDamage));
        co_return;
    }

    const engine::Ref<CombatManager> self(*this);
    const float between = Gameplay("k_TimeBetweenAttacks");
    const float attackOffset = Gameplay("k_attackOffset");
    // Falls back to 1 instead of 0, which would shrink the projectiles to nothing.
    const float projectileScale = GameplayValue(k_reader, "k_projectileScale", 1.f);
    engine::IRandomSource& random = engine::TweenManager::Of(GetEngine()).Random();
    for (std::size_t i = 0; i < AlienDefenderDamage.size(); ++i) {
        // The pause lies between targets, not before the first: with 0.2 s between attacks, three
        // targets are handled at 0, 0.2 and 0.4 s after the wind-up. A target that is skipped does
        // not shorten the wait before the next one.
        if (i > 0) {
            co_await engine::WaitForSeconds{between};
            creature = ac.Get();
            if (creature == nullptr) co_return;
        }
        const DefenderDamage& triple = AlienDefenderDamage[i];
        const GameAlienController* target = CreatureOf(triple.Item1, "target");
        if (target == nullptr) continue;
        // The element's numeric value is the index into m_projectileTemplates. A value past the
        // end or an empty slot gives no projectile, and the hit is then applied straight away so
        // that its damage still shows.
        const auto element = static_cast<std::size_t>(creature->AlienType());
        const auto& projectileTemplate =
            element < m_projectileTemplates.size() ? m_projectileTemplates[element] : nullptr;
        if (!projectileTemplate) {
            Warn("no projectile for element " + std::to_string(element) + "; the hit is shown without one");
            ProjectileHit(ac, attacker, triple, i == 0);
            continue;
        }
        const engine::Vector3 spawn = GetProjectileSpawnPosition(*creature);
        const engine::Vector3 targetPosition = target->GetAlienPosition();
        engine::GameObject& object = GetEngine().Instantiate(*projectileTemplate);
        object.SetPosition(spawn - k_projectileLift);
        object.SetEulerAngles(LookAlong(targetPosition - spawn));
        object.SetLocalScale({projectileScale, projectileScale, projectileScale});
        auto* projectile = object.GetComponent<ProjectileManager>();
        if (projectile == nullptr) {
            Warn("the projectile template has no ProjectileManager; the hit is shown without one");
            // The object just made is removed before the direct hit, since without a
            // ProjectileManager nothing here would throw it.
            GetEngine().Destroy(&object);
            ProjectileHit(ac, attacker, triple, i == 0);
            continue;
        }
        // Scatters the impact sideways in both directions but only upwards in height: an offset of
        // 20 moves x by -20 to 20 and y by 0 to 20. The rotation above was worked out from the
        // unscattered position.
        const engine::Vector3 aim = targetPosition + engine::Vector3{random.Range(-attackOffset, attackOffset),
                                                                     random.Range(0.f, attackOffset), 0.f};
        // The callback may run after this routine has ended, so it owns copies of both records and
        // reaches the manager and the attacker through Refs. `first` is true for the first
        // recorded target alone, which leaves the other hits of the attack without a shake
        // request.
        projectile->Throw(aim, 0.f, [self, ac, attacker, triple, first = i == 0] {
            if (CombatManager* manager = self.Get()) manager->ProjectileHit(ac, attacker, triple, first);
        });
    }
}

// Plays one effect for all targets instead of a projectile for each. ExplodeUltimate receives the
// aim and the targets and returns the delay after which the damage is shown, so that effect and
// numbers fit together. Without an effect the delay stays 0.
engine::Routine CombatManager::UltimateHits(engine::Ref<GameAlienController> ac,
                                            std::vector<DefenderDamage> AlienDefenderDamage) {
    GameAlienController* creature = ac.Get();
    if (creature == nullptr) co_return;
    logging::Logger::Instance().Info("Ultimate FX is " + creature->GetUltimateFxName());
    UltimateManager* effect = creature->GetUltimateManager();

    std::vector<engine::Ref<GameAlienController>> targets;
    // Gathered for the effect only. The damage loop further down looks its targets up again,
    // because creatures may go while the effect plays.
    for (const DefenderDamage& triple : AlienDefenderDamage) {
        if (GameAlienController* target = CreatureOf(triple.Item1, "ultimate target")) targets.emplace_back(*target);
    }
    engine::Vector3 aim;
    // A single attack aims at its one target. When that target cannot be found, or for other
    // ultimate types, the aim is the centre of the rival row shifted by m_offset; the shift does
    // not apply to a single target.
    if (creature->GetUltimateType() == UltimateType::SingleAttack && !targets.empty() && targets.front()) {
        aim = targets.front()->GetGameObject().Position();
    } else if (const GameAlienGroup* rival = GetRival(creature->GroupType())) {
        const engine::Vector2 centre = rival->GetGameObject().WorldUiRect().Center();
        aim = engine::Vector3{centre.x, centre.y, 0.f} - m_offset;
    }
    aim.z = 0.f;
    StartShake(true);
    float damageDelay = 0.f;
    if (effect != nullptr) {
        damageDelay = effect->ExplodeUltimate(aim, targets);
    } else {
        Warn("the attacker has no ultimate effect; the damage shows at once");
    }
    co_await engine::WaitForSeconds{damageDelay};

    const board::ElementType element = creature->AlienType();
    for (const DefenderDamage& triple : AlienDefenderDamage) {
        GameAlienController* target = CreatureOf(triple.Item1, "ultimate target");
        if (target == nullptr) continue;
        if (!ShowHit(*target, triple, element, true)) continue;
        // Only a killed enemy takes its magic from the record: a survivor's
        // magic is left to the end-of-turn sync.
        if (GameAlienController* attacking = ac.Get()) AttackEnd(true, *attacking, *target, triple.Item3);
    }
}

// Reached from a projectile's impact, or directly from Attack when no projectile could be made.
// The target is looked up by squad position at this moment, and a missing one gets no damage. The
// damage is shown even when the attacker has gone in the meantime; only AttackEnd needs it.
void CombatManager::ProjectileHit(engine::Ref<GameAlienController> attacker, AlienSnapshot attackerSnapshot,
                                  DefenderDamage target, bool first) {
    if (first) StartShake(false);
    GameAlienController* hit = CreatureOf(target.Item1, "target");
    if (hit == nullptr) return;
    ShowHit(*hit, target, attackerSnapshot.alienModel.AlienType, false);
    if (GameAlienController* attacking = attacker.Get()) AttackEnd(false, *attacking, *hit, target.Item3);
}

// Shows the recorded damage and returns true when the target is an enemy that is dead afterwards,
// even if it was dead before. The life state from before the hit separates the two: a second hit
// on a dead enemy still returns true but does not call EnemyAlienDie again. That call is made in
// PVE only.
bool CombatManager::ShowHit(GameAlienController& target, const DefenderDamage& triple,
                            board::ElementType attackerElement, bool isUltimate) {
    const bool enemy = target.GroupType() == GroupType::Enemy;
    const bool isPve = enemy && m_mode == GameMode::PVE;
    const bool wasAlive = target.IsAlive();
    target.ReceiveDamage(triple.Item2.Damage, attackerElement, target.AlienType(), isUltimate, isPve);
    const bool deadEnemy = enemy && !target.IsAlive();
    if (deadEnemy) {
        // The drops are written to the creature before EnemyAlienDie, so that listeners of its
        // event find them there.
        target.OrbsToDrop = triple.Item1.orbsToDrop;
        target.DropsAnEgg = triple.Item1.dropsAnEgg;
        if (wasAlive && isPve) EnemyAlienDie(target);
    }
    return deadEnemy;
}

// Lets ordinary code start an attack without awaiting it. The routine closes with the same pause
// and sync as a move's attacks but does not invoke OnAttackEnd.
void CombatManager::AttackWithDelay(AlienSnapshot attacker, std::vector<DefenderDamage> AlienDefenderDamage,
                                    bool isUltimate, float delay) {
    StartCoroutine(AttackWithDelayRoutine(std::move(attacker), std::move(AlienDefenderDamage), isUltimate, delay));
}

engine::Routine CombatManager::AttackWithDelayRoutine(AlienSnapshot attacker,
                                                      std::vector<DefenderDamage> AlienDefenderDamage, bool isUltimate,
                                                      float delay) {
    co_await Attack(std::move(attacker), std::move(AlienDefenderDamage), isUltimate, delay);
    co_await engine::WaitForSeconds{k_afterAttacksSeconds};
    SyncAllAliensEndTurn();
}

// ---- Ultimate playback ----------------------------------------------------------------------------

void CombatManager::MakeUltimateAttack(GameAlienController& attacker, std::int32_t pFocused) {
    // m_usingUltimate stays set until WaitEndUltimate has run, so a further request during the
    // playback is ignored, not queued.
    if (m_usingUltimate || !IsPlayerTurn(attacker.GroupType()) || !attacker.UltimateAvailable() ||
        !attacker.IsAlive()) {
        return;
    }
    StartCoroutine(UseUltimate(engine::Ref<GameAlienController>(attacker), pFocused), "UseUltimate");
}

// Plays the cinematic, then asks the rules, then starts the presentation. The rules are asked last
// so that nothing is recorded if the creature goes during the cinematic. Every branch must reach
// WaitEndUltimate at the bottom: it alone clears m_usingUltimate, and an early return would block
// all later ultimates.
engine::Routine CombatManager::UseUltimate(engine::Ref<GameAlienController> attacker, std::int32_t pFocused) {
    m_usingUltimate = true;
    if (GameAlienController* creature = attacker.Get()) co_await PlayCinematic(creature->AlienName(), true);

    float length = 0.f;
    GameAlienController* creature = attacker.Get();
    if (creature == nullptr) {
        Warn("the creature using its ultimate went during the cinematic");
    } else if (m_combatResolver == nullptr) {
        Warn("no combat resolver; the ultimate is not played");
    } else {
        const GroupType side = creature->GroupType();
        const GameAlienGroup* row = GetPlayer(side);
        // The rules know a creature by side and squad position, so the one on screen is translated
        // first. Without a row the position is -1.
        const std::int32_t position = row != nullptr ? row->GetAlienPosition(creature) : -1;
        GameAlienResolver* alien = m_combatResolver->GetPlayer(side).FocusedAlien(position);
        // A pFocused of -1 means that the caller names no target, and the rival creature in focus
        // is taken. The result is again -1 when none is in focus.
        const std::int32_t target = pFocused == -1 ? GetFocusedAlienPosition(side) : pFocused;
        m_combatResolver->MakeUltimateAttack(side, position, target);

        const CombatSnapshot* snapshot = LastCombatSnapshot();
        if (snapshot == nullptr || snapshot->alienUltimateAttackers.empty()) {
            // The rules refused it: the creature keeps its ready state, the
            // rival hears nothing, and the playback ends at once.
            Warn("the rules recorded no ultimate for " + creature->AlienName() + " at position " +
                 std::to_string(position));
        } else {
            // Sent only for the ally side of a PVP match, and only after the rules have recorded
            // the ultimate, so the rival is never told of a refused one.
            if (MatchSetupData::Instance().CurrentGameMode() == GameMode::PVP && side == GroupType::Ally) {
                SendUltimate(position);
            }
            creature->UseUltimate();
            m_usingUltimate = true;
            // Copied out, because the snapshot belongs to the resolver's history, which may grow
            // while the ultimate plays.
            const AlienAttacker record = snapshot->alienUltimateAttackers.front().AlienUltimateAttack;
            if (!creature->Ultimate) {
                Warn(creature->AlienName() + " has no ultimate presentation for its type");
            } else if (alien == nullptr) {
                Warn("the rules have no creature at position " + std::to_string(position));
            } else {
                // The returned length is how long WaitEndUltimate waits before it announces the
                // end. In the branches that play nothing it stays 0.
                length = creature->Ultimate->UseUltimate(*alien, record, *this);
            }
        }
    }
    StartCoroutine(WaitEndUltimate(length), "WaitEndUltimate");
}

void CombatManager::SendUltimate(std::int32_t position) {
    const std::string text =
        json::Write(PVPClientMessage::Ultimate(position, GetFocusedAlienPosition(GroupType::Ally)));
    const engine::AsyncOperation sent = modes::MatchmakingManager::WebSocketWrapper().Send(text);
    // Covers only a failure already known when Send returns; an operation still under way is not
    // watched any further.
    if (sent.IsDone() && sent.Failed()) Warn("the ultimate could not be sent to the rival: " + sent.Error());
}

engine::Routine CombatManager::WaitEndUltimate(float delay) {
    co_await engine::WaitForSeconds{delay};
    // Cleared before the event, so that a listener may start the next ultimate straight away.
    m_usingUltimate = false;
    OnUltimateAttackEnd.Invoke();
}

// Without a controller it returns at once and the ultimate goes on without a cinematic. Show
// returns the seconds to wait, and the controller is fetched again afterwards, because it may have
// gone by the time Hide is due.
engine::Routine CombatManager::PlayCinematic(std::string alienName, bool isAlly) {
    UltimateCinematicController* cinematic = m_ultimateCinematicController.Get();
    if (cinematic == nullptr) co_return;
    PlaySoundEffect([](shell::SoundService& sounds) { sounds.PlayGated(shell::SoundsDictionary::ENTER_CINEMATIC); });
    const float seconds = cinematic->Show(alienName, isAlly);
    co_await engine::WaitForSeconds{seconds};
    if (UltimateCinematicController* shown = m_ultimateCinematicController.Get()) shown->Hide();
}

// ---- Screen shake ---------------------------------------------------------------------------------

void CombatManager::StartShake(bool isUltimate) {
    // A request during a running shake is dropped. A second shake would take the displaced
    // positions for the resting places and leave the objects there when it ended.
    if (!m_shaking) StartCoroutine(ShakeScreen(isUltimate), "ShakeScreen");
}

engine::Routine CombatManager::ShakeScreen(bool isUltimate) {
    m_shaking = true;
    float timer = Gameplay(isUltimate ? "k_screenShakeUltimateDuration" : "k_screenShakeNormalDuration");
    const float speed = Gameplay("k_screenShakeSpeed");
    const float force = Gameplay("k_screenShakeForce");
    // Copied with their places: the list may change while the shake runs.
    const std::vector<engine::Ref<engine::GameObject>> shaken = m_elementsToShake;
    std::vector<engine::Vector3> places;
    places.reserve(shaken.size());
    for (const auto& element : shaken) {
        const engine::GameObject* object = element.Get();
        // An object that has gone still gets an entry, so that the same index fits both lists.
        places.push_back(object != nullptr ? object->Position() : engine::Vector3{});
    }
    const engine::FrameClock& clock = GetEngine().Clock();
    for (bool first = true;; first = false) {
        // The first pass takes nothing off, so the shake starts with its full duration: 0.5 s at
        // 0.25 s per frame displaces the objects in two frames and stops when the timer reaches 0.
        // A missing duration reads as 0 and ends the loop before anything moves.
        if (!first) timer -= clock.DeltaTime();
        if (timer <= 0.f) break;
        // One sine value serves both axes, so the objects swing along a diagonal; a force of 10
        // keeps the shift between -10 and 10. It is added to the saved place, not the current one,
        // so errors do not build up. The depth is 0 during the shake and returns with the saved
        // places at the end.
        const float s = std::sin(clock.Time() * speed) * force;
        for (std::size_t i = 0; i < shaken.size(); ++i) {
            if (engine::GameObject* object = shaken[i].Get())
                object->SetPosition({places[i].x + s, places[i].y + s, 0.f});
        }
        co_await engine::NextFrame{};
    }
    for (std::size_t i = 0; i < shaken.size(); ++i) {
        if (engine::GameObject* object = shaken[i].Get()) object->SetPosition(places[i]);
    }
    m_shaking = false;
}

// ---- Queries --------------------------------------------------------------------------------------

GameAlienGroup* CombatManager::AllyAliens() const { return m_allyAliens.Get(); }

GameAlienGroup* CombatManager::EnemyAliens() const { return m_enemyAliens.Get(); }

GameAlienGroup* CombatManager::GetPlayer(GroupType groupType) const {
    return groupType == GroupType::Ally ? AllyAliens() : EnemyAliens();
}

GameAlienGroup* CombatManager::GetRival(GroupType attacker) const {
    return attacker == GroupType::Enemy ? AllyAliens() : EnemyAliens();
}

GameAlienController* CombatManager::GetFocusedAlien(GroupType attacker) const {
    const GameAlienGroup* rival = GetRival(attacker);
    return rival != nullptr ? rival->FocusedAlien() : nullptr;
}

// The squad position, in the row facing attackerType, of the creature in focus. It is -1 when that
// row is missing or has no focus.
std::int32_t CombatManager::GetFocusedAlienPosition(GroupType attackerType) const {
    const GameAlienGroup* rival = GetRival(attackerType);
    const GameAlienController* focused = rival != nullptr ? rival->FocusedAlien() : nullptr;
    return focused != nullptr ? rival->GetAlienPosition(focused) : -1;
}

// The same for the side whose turn it is, and -1 while no side is acting.
int CombatManager::GetFocusedAlienPosition() const {
    const GameAlienGroup* acting = ActualPlayer();
    return acting != nullptr ? GetFocusedAlienPosition(acting->GroupType()) : -1;
}

// False for both sides while no row is acting, which also keeps ultimates from starting then.
bool CombatManager::IsPlayerTurn(GroupType group) const {
    const GameAlienGroup* acting = ActualPlayer();
    return acting != nullptr && acting->GroupType() == group;
}

void CombatManager::CheckAllAbsorbed(std::int32_t current, std::int32_t max) {
    if (current == max) m_allAbsorbed = true;
}

void CombatManager::EnemyAlienDie(GameAlienController& alien) { OnEnemyAlienDie.Invoke(alien); }

void CombatManager::OrbsAbsorbed() { audioPointer = 0; }

GameAlienGroup* CombatManager::ActualPlayer() const { return m_actualPlayer.Get(); }

// ---- Helpers --------------------------------------------------------------------------------------

CombatSnapshot* CombatManager::LastCombatSnapshot() const {
    // The pointer leads into the resolver's history, so it is for immediate use and must not be
    // kept across a co_await. A routine that needs the record for longer copies it or shares its
    // ownership, as MakeAllAliensAttack does. Null means no resolver or an empty history, and
    // callers have to test for it.
    if (m_combatResolver == nullptr) return nullptr;
    SnapshotManager& history = m_combatResolver->GetSnapshotManager();
    if (history.GameSnapshots().empty()) return nullptr;
    return &history.GetLastCombatSnapshot();
}

// Finds the creature on screen for a snapshot entry by its side and squad position. Null is an
// expected result, already logged here with `what` naming the role, so callers just skip the
// entry.
GameAlienController* CombatManager::CreatureOf(const AlienSnapshot& entry, std::string_view what) const {
    const GameAlienGroup* row = GetPlayer(entry.alienModel.GroupType);
    GameAlienController* creature = row != nullptr ? row->GetAlienAtPosition(entry.squadPosition) : nullptr;
    if (creature == nullptr) {
        Warn("no " + std::string(what) + " at squad position " + std::to_string(entry.squadPosition) +
             " of its row; skipped");
    }
    return creature;
}

std::vector<GameAlienController*> CombatManager::AliveCreatures() const {
    std::vector<GameAlienController*> alive;
    for (const GameAlienGroup* row : {AllyAliens(), EnemyAliens()}) {
        if (row == nullptr) continue;
        for (GameAlienController* alien : row->Aliens()) alive.push_back(alien);
    }
    return alive;
}

std::map<const GameAlienController*, std::string> CombatManager::CelebrationSounds(const GameAlienGroup& row) {
    std::map<const GameAlienController*, std::string> sounds;
    const auto species = data::SpeciesManager::Instance();
    if (!species) return sounds;
    for (const GameAlienController* alien : row.Aliens()) {
        // The try stands inside the loop, so a species without a sound leaves out its own creature
        // and the others still get theirs. These keys carry no "Audio/" prefix, unlike those of
        // AttackSoundKey.
        try {
            sounds.emplace(alien, species->GetRace(alien->SpecieName(), "celebration") +
                                      species->GetEvolutionSoundSubstring(alien->SpecieName(), "celebration", -1) +
                                      "Celebration");
        } catch (const data::TablesError& error) {
            Warn("no celebration sound for " + alien->SpecieName() + ": " + error.what());
        }
    }
    return sounds;
}

// The race part comes from the creature on screen and the evolution part from the species in the
// snapshot. If those parts were "Cat" and "2", the key would be "Audio/Cat2Attack". An empty
// result means no sound, which Attack tests for.
std::string CombatManager::AttackSoundKey(const std::string& specieName, const std::string& ownedSpecie) {
    const auto species = data::SpeciesManager::Instance();
    if (!species) return {};
    try {
        return "Audio/" + species->GetRace(specieName, "attack") +
               species->GetEvolutionSoundSubstring(ownedSpecie, "attack", -1) + "Attack";
    } catch (const data::TablesError& error) {
        Warn("no attack sound for " + specieName + ": " + error.what());
        return {};
    }
}

void CombatManager::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_allyAliens);
    fields.Reference(m_enemyAliens);
    // m_combatView is declared by the PvE specialisation, which knows its type.
    fields.Reference(m_ultimateCinematicController);
    fields.List(m_elementsToShake);
    fields.Reference(m_actualPlayer);
    // A value given here lasts only until Init, which resets the reference and takes it from the
    // ReferenceVault.
    fields.Reference(m_orbResources);
}

}  // namespace battle
