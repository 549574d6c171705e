#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/rules/CombatSnapshot.h"
#include "battle/rules/GameMode.h"
#include "battle/rules/GroupType.h"
#include "board/view/BoardController.h"
#include "board/view/MatchVFXComponent.h"
#include "board/view/OrbController.h"
#include "data/AlienData.h"
#include "engine/Event.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "shell/BaseComponent.h"
#include "shell/PoolObjectList.h"

namespace board {
class OrbResources;
}  // namespace board

namespace battle {

class CombatResolver;
struct GameSnapshot;
class GameAlienController;
class GameAlienGroup;
class PVECombatView;
class UltimateCinematicController;

// The battle scene's replay of what the rules recorded: it owns the two rows
// of creatures, builds them from snapshots, binds taps and long presses on
// them, flies a move's cleared orbs into their collectors, plays the
// attackers in recorded order, plays ultimates, shakes the screen and reports
// each stage to the battle controller through its callbacks. It never decides
// a rule: every number shown comes from the last combat snapshot of the
// resolver's history. The PvE and PvP specialisations derive from it; the
// battle controller drives whichever the mode uses through this type.
class CombatManager : public shell::BaseComponent, public board::FocusedAlienSource {
public:
    using OrbPool = shell::PoolObjectList<board::OrbController>;
    using ExplosionPool = shell::PoolObjectList<board::MatchVFXComponent>;
    using AlienCallback = std::function<void(GameAlienController&)>;
    using OrbList = std::vector<board::OrbController*>;

    static constexpr int k_poolSize = 20;
    // Seconds between the last attack of a move (or of an attack ultimate)
    // and the resynchronisation that follows it.
    static constexpr float k_afterAttacksSeconds = 0.5f;
    // Seconds an attacker's animation plays before its collector hides and
    // its projectiles (or its ultimate's effect) go.
    static constexpr float k_attackWindUpSeconds = 0.4f;
    // Game seconds the end of a move waits at most for its flights and
    // unclaimed orbs before it logs and goes on.
    static constexpr float k_absorbWaitLimitSeconds = 10.f;

    // ---- Callbacks, in declaration order --------------------------------------------------
    // The acting side's attacks of a move have been played.
    engine::Event<> OnAttackEnd;
    // The playing time of an ultimate has passed; moves are accepted again.
    engine::Event<> OnUltimateAttackEnd;
    // The battle is decided: whether the local player won.
    engine::Event<bool> OnPlayerWin;
    // A PvE enemy has just been killed, its drop numbers set.
    engine::Event<GameAlienController&> OnEnemyAlienDie;
    // The acting side's attacks are about to start.
    engine::Event<> OnAllyStartAttack;
    // Every orb of a move has reached its creature or exploded.
    engine::Event<> OnOrbsAbsorbed;

    // ---- References set in the scene ------------------------------------------------------
    engine::Ref<GameAlienGroup> m_allyAliens;
    engine::Ref<GameAlienGroup> m_enemyAliens;
    // The "LEVEL" and "ROUND" banner, used by the PvE specialisation.
    engine::Ref<PVECombatView> m_combatView;
    // A flying orb: an object with an OrbController.
    std::shared_ptr<const engine::ObjectTemplate> m_orbTemplate;
    // The flash of an orb no creature collects: an object with a MatchVFXComponent.
    std::shared_ptr<const engine::ObjectTemplate> m_explosionTemplate;
    // One projectile per element, indexed by element number 0 to 4.
    std::vector<std::shared_ptr<const engine::ObjectTemplate>> m_projectileTemplates;
    // May be absent: then no cinematic plays.
    engine::Ref<UltimateCinematicController> m_ultimateCinematicController;
    // Moved by the screen shake.
    std::vector<engine::Ref<engine::GameObject>> m_elementsToShake;
    // What the in-battle settings screen's open button does; Init makes the
    // device back key run it. The scene supplies it.
    std::function<void()> m_settingsOnOpenClicked;

    // ---- Set-up and binding (battle controller) -------------------------------------------
    // New pools of 20 flying orbs and 20 explosions (any earlier ones
    // destroyed), the rows' death callbacks, and the back key.
    void Init(GameMode mode);
    // The rules whose history is replayed; owned by the match, which outlives
    // the battle scene.
    void SetCombatResolver(CombatResolver& cResolver);
    void SetAlienTemplates(std::shared_ptr<const engine::ObjectTemplate> allyTemplate,
                           std::shared_ptr<const engine::ObjectTemplate> enemyTemplate);
    // Builds the ally row from the last combat snapshot and binds a tap on
    // every alive creature's body and energy bar to `callback`.
    void RegisterOnClickAllyFunction(AlienCallback callback);
    void RegisterOnClickAllyFunctionAfterSnapshot(AlienCallback callback, const CombatSnapshot& cSnapshot);
    // A long press on any alive creature raises `downCallback`(it), its release `upCallback`(false).
    void RegisterOnHoldFunction(AlienCallback downCallback, std::function<void(bool)> upCallback);
    // The cinematic's images of both squads of the last combat snapshot.
    void InitUltimateCinematicPopupAliens();
    void ClearGameAlienControllers();
    // After a bought continue: the enemies stop their fanfare, the allies come back.
    void ContinueGame();
    void SyncAllAliensEndTurn();
    // Pauses the ultimate-ready look of the winner's alive creatures.
    void StopAlienAnimations();

    // ---- Virtual slots ------------------------------------------------------------------------
    // Builds the enemy row from the last combat snapshot, a tap on each enemy
    // calling `callback`, kept for rows built later. `roundAliens` is not used here.
    virtual void RegisterOnClickEnemyFunction(AlienCallback callback, const std::vector<data::AlienData>& roundAliens);
    virtual void RegisterOnClickEnemyFunctionAfterSnapshot(AlienCallback callback, const CombatSnapshot& cSnapshot);
    // A whole row has died; the base does nothing.
    virtual void BattleResult(GroupType groupType);
    // The base does nothing.
    virtual void EnemyLose();
    // One hit has been shown; the base does nothing.
    virtual void AttackEnd(bool isUltimate, GameAlienController& attacker, GameAlienController& hittedAlien,
                           float currentMagic);
    // Where a projectile of `alien` starts, in world units; the base: its collect-and-shoot point.
    virtual engine::Vector3 GetProjectileSpawnPosition(const GameAlienController& alien) const;

    // ---- Move replay ------------------------------------------------------------------------------
    // Per cascade step, from the board's OnDeactivateOrbs: the step's orbs
    // that match a collecting creature fly into it...
    void CollectMatchOrbs(const OrbList& boardOrbs, std::int32_t index);
    // ...and right after, the others explode and the step's sound plays.
    void ExplodeNotCollectedOrbs(const OrbList& boardOrbs, std::int32_t index);
    // Pairs (creature of `aliens`, orb of `orbs`) of one element.
    static std::int32_t GetTotalMatchOrbs(const OrbList& orbs, const std::vector<AlienSnapshot>& aliens);
    // Whether step `index` is the last of its kind (collecting when
    // `toAbsorb`, else exploding); index 0 starts a new move's flags, -1 asks
    // about the whole move.
    bool IsLastMatch(bool toAbsorb, std::int32_t index);
    // At the end of a move: waits for the flights and explosions, then plays
    // the acting side's attackers and raises OnAttackEnd. The attackers are the
    // move's own, and the acting side the one acting now, both taken at this call:
    // the rules may take the next move before this one's attack has been shown.
    void MakeAllAliensAttack();
    // One creature's attack: its animation and sound, then one projectile per
    // target `k_TimeBetweenAttacks` apart (or, for an ultimate, its effect
    // and the damage after the effect's delay). Ends right after the last
    // throw; the hits land later.
    engine::Routine Attack(AlienSnapshot attacker, std::vector<DefenderDamage> AlienDefenderDamage, bool isUltimate,
                           float delay);
    // Attack, 0.5 s, then SyncAllAliensEndTurn; raises nothing.
    void AttackWithDelay(AlienSnapshot attacker, std::vector<DefenderDamage> AlienDefenderDamage, bool isUltimate,
                         float delay);

    // ---- Ultimate playback --------------------------------------------------------------------
    // Plays `attacker`'s ultimate when no other plays, its side has the turn,
    // its own state says it is ready and it lives; otherwise nothing.
    // `pFocused`: the target's index in the rival row, -1 for the rival
    // row's focused creature.
    void MakeUltimateAttack(GameAlienController& attacker, std::int32_t pFocused);
    engine::Routine UseUltimate(engine::Ref<GameAlienController> attacker, std::int32_t pFocused);
    // Waits `delay` seconds, ends the ultimate and raises OnUltimateAttackEnd.
    engine::Routine WaitEndUltimate(float delay);
    bool IsUsingUltimate() const { return m_usingUltimate; }

    // Moves every object of m_elementsToShake along the diagonal for the
    // `Gameplay` duration, then puts each back. Started only while no shake runs.
    engine::Routine ShakeScreen(bool isUltimate);

    // ---- Queries ----------------------------------------------------------------------------------
    GameAlienGroup* AllyAliens() const;
    GameAlienGroup* EnemyAliens() const;
    // Ally: the ally row; any other value: the enemy row.
    GameAlienGroup* GetPlayer(GroupType groupType) const;
    // The row opposite to `attacker`.
    GameAlienGroup* GetRival(GroupType attacker) const;
    GameAlienController* GetFocusedAlien(GroupType attacker) const;
    // -1 when the opposite row has no focused creature, else its index in
    // that row's full list.
    std::int32_t GetFocusedAlienPosition(GroupType attackerType) const;
    // The same for the acting side; -1 while no side acts (before a PvP
    // match's first turn).
    int GetFocusedAlienPosition() const override;
    // False while no side acts.
    bool IsPlayerTurn(GroupType group) const;
    void CheckAllAbsorbed(std::int32_t current, std::int32_t max);

    // Raises OnEnemyAlienDie.
    void EnemyAlienDie(GameAlienController& alien);
    // Subscribed to OnOrbsAbsorbed: the collect sound starts again at its first variant.
    void OrbsAbsorbed();

    // ---- State, read by the battle controller and the tests -------------------------------
    GroupType Winner() const { return m_winner; }
    GameMode Mode() const { return m_mode; }
    bool IsShaking() const { return m_shaking; }
    std::int32_t AudioPointer() const { return audioPointer; }
    GameAlienGroup* ActualPlayer() const;
    CombatResolver* GetCombatResolver() const { return m_combatResolver; }
    OrbPool* CollectOrbsPool() const { return m_collectOrbsPool.get(); }
    ExplosionPool* ExplosionOrbPool() const { return m_explotionOrbPool.get(); }
    // Flights of the current move that have not landed yet.
    std::int32_t OutstandingFlights() const { return m_outstandingFlights; }

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

    // The last combat snapshot of the resolver's history; null without a
    // resolver or history (logged by the callers that need one).
    CombatSnapshot* LastCombatSnapshot() const;
    // The on-screen creature an entry names (its squadPosition in the row of
    // its side); null, logged with `what`, when the position is outside the row.
    GameAlienController* CreatureOf(const AlienSnapshot& entry, std::string_view what) const;
    // Celebration keys of the row's alive creatures (species sound stem,
    // phase suffix, "Celebration"), for GameAlienGroup::PlayGroupAllyVictory.
    static std::map<const GameAlienController*, std::string> CelebrationSounds(const GameAlienGroup& row);
    // "Audio/" + the species' attack stem + the phase suffix of the player's
    // own creature of `ownedSpecie` + "Attack"; empty (logged) for a species
    // the catalogue lacks.
    static std::string AttackSoundKey(const std::string& specieName, const std::string& ownedSpecie);
    // The cinematic of an ultimate, when the scene has one: the entry sound,
    // the card for as long as it answers, then the card hidden.
    engine::Routine PlayCinematic(std::string alienName, bool isAlly);
    // Starts ShakeScreen unless a shake runs.
    void StartShake(bool isUltimate);
    // The alive creatures of the ally row, then of the enemy row.
    std::vector<GameAlienController*> AliveCreatures() const;

    // The enemy row of both registrations, without their virtual dispatch.
    void BuildEnemyRow(AlienCallback callback, const CombatSnapshot& cSnapshot);
    // A flight of the move numbered `generation` has landed.
    void FlightLanded(std::uint32_t generation);
    // The ultimate branch of Attack: the effect at its aim, then the damage.
    engine::Routine UltimateHits(engine::Ref<GameAlienController> ac, std::vector<DefenderDamage> AlienDefenderDamage);
    // The local player's ultimate to the PvP rival, over the run's channel.
    void SendUltimate(std::int32_t position);
    // `move`: the history entry of the move whose attack is shown (null: none);
    // `generation`: the move's number in the flights' count.
    engine::Routine DelayBeforeAttack(std::shared_ptr<const GameSnapshot> move, engine::Ref<GameAlienGroup> acting,
                                      std::uint32_t generation);
    engine::Routine MakeAllAliensAttackWithDelay(std::shared_ptr<const GameSnapshot> move,
                                                 engine::Ref<GameAlienGroup> acting);
    // IsLastMatch on a given record (null: true) without touching the flags.
    static bool IsLastStep(const CombatSnapshot* snapshot, bool toAbsorb, std::int32_t index);
    engine::Routine AttackWithDelayRoutine(AlienSnapshot attacker, std::vector<DefenderDamage> AlienDefenderDamage,
                                           bool isUltimate, float delay);
    // The hit handling of one projectile's triple.
    void ProjectileHit(engine::Ref<GameAlienController> attacker, AlienSnapshot attackerSnapshot, DefenderDamage target,
                       bool first);
    // Damage on `target` from a hit; in PvE an enemy this hit kills gets its
    // drop and raises OnEnemyAlienDie. Answers whether it is now a dead enemy.
    bool ShowHit(GameAlienController& target, const DefenderDamage& triple, board::ElementType attackerElement,
                 bool isUltimate);

    std::unique_ptr<OrbPool> m_collectOrbsPool;
    std::unique_ptr<ExplosionPool> m_explotionOrbPool;
    CombatResolver* m_combatResolver = nullptr;
    // The acting row: the ally row in PvE, the side whose turn it is in PvP;
    // unset until the first turn of a PvP match.
    engine::Ref<GameAlienGroup> m_actualPlayer;
    engine::Ref<board::OrbResources> m_orbResources;
    bool m_usingUltimate = false;
    bool m_allAbsorbed = false;
    bool m_allExploded = false;
    GroupType m_winner = GroupType::Ally;
    // The enemy-tap callback of the registration, kept for rows built later.
    AlienCallback m_targetCallback;
    // The next clip of the collect sound.
    int audioPointer = 0;
    bool m_shaking = false;
    GameMode m_mode = GameMode::PVE;
    // Taken from an area ultimate's aim point, in world units.
    engine::Vector3 m_offset{0.f, 0.3f, 0.f};

    // The end of a move counts the flights themselves rather than trusting
    // last-step flags, which never come when a step starts no flight and are
    // cleared again when an early step's flight lands last.
    std::int32_t m_outstandingFlights = 0;
    // Raised at each move's first step; a flight of an earlier move that
    // lands late does not count against the current one.
    std::uint32_t m_moveGeneration = 0;
};

}  // namespace battle
