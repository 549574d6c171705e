#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "battle/rules/CombatSnapshot.h"
#include "battle/rules/GameAlienModel.h"
#include "battle/rules/GameMode.h"
#include "battle/view/AlienTooltipTarget.h"
#include "battle/view/GameAlienView.h"
#include "battle/view/InGameTextManager.h"
#include "battle/view/Ultimate.h"
#include "battle/view/UltimateManager.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"
#include "shell/widgets/ButtonEvents.h"

namespace battle {

// One creature on the battlefield. It keeps its own copy of the creature's
// numbers, changed only by the calls of the combat presentation replaying the
// recorded snapshots, and turns each change into bars, floating texts,
// animations, effects and sounds. It never decides a rule.
class GameAlienController : public shell::BaseComponent, public AlienTooltipTarget {
public:
    void LoadGameAlienController(const GameAlienModel& model, GameMode mode);
    // The ultimate's presentation by type (kept for a type outside the four)
    // and a fresh hidden effect instance, none at UltimatePower 0 or less.
    void InitializeUltimate();

    void ReceiveDamage(std::int32_t lifePoints, board::ElementType attackType, board::ElementType defenderType,
                       bool isUltimate, bool isPve);
    // Dies at most once until resurrected: the bar to 0, the death look, the
    // defeat sound, then OnDiePredeselect and OnAlienDie. A species the
    // catalogue does not know dies without its sound.
    void SubstractEnergy(std::int32_t lifePoints, bool isUltimate, bool isPve);
    void ShowTextDamage(std::int32_t damage, board::ElementType attackType, board::ElementType defenderType);
    // Never past the total.
    void HealAlien(std::int32_t lifePoints);
    // `alienR`: the creature as the snapshot step after an orb collection has it.
    void CollectOrb(const GameAlienModel& alienR, bool IsUltimateOrb);
    void PVEAbsorbOrbs(const AlienSnapshot& alienR, float currentMagic);
    void FillUltimate();
    void SetUltimateAvailable();
    void UseUltimate();
    void ResurrectAlien();
    void Attack();
    void PlayHitUltiAnimation();
    // The heal effect at `currentRect`'s world centre, 0.3 units lower.
    void PlayHealVFX(engine::GameObject& currentRect, UltimateManager* ultifx);
    void PlayFocusHealVFX(engine::GameObject& currentRect, UltimateManager* ultifx);

    void Select();
    void Deselect();
    // `onDie` replaces OnDiePredeselect.
    void PreSelect(std::function<void(GameAlienController&)> onDie);
    void PreDeselect();
    void PreDeselectCurrentFocus();

    void ChargeAttack(bool enemy);
    // With showBase false the count also returns to 0.
    void ShowCollectedOrbs(bool showBase, bool showNums);
    // One more orb reached the collect point.
    void SetCollectedOrbsAmount();
    void ActivateCooldown(bool isActive);
    void RefreshCooldown(std::int32_t cooldown);
    void SyncEndTurn();
    void Victory();
    void PlayIdleAnimation();
    void PauseAnimation();
    void SetAlienScale(engine::GameObject& parent, std::int32_t squadSize, std::int32_t alienNum);

    battle::GroupType GroupType() const { return m_gameAlienModel.GroupType; }
    board::ElementType AlienType() const { return m_gameAlienModel.AlienType; }
    std::int32_t AttackDamage() const { return m_gameAlienModel.Attack; }
    std::int32_t UltimatePower() const { return m_gameAlienModel.UltimatePower; }
    // The model's Name (Name() is the scene object's).
    const std::string& AlienName() const { return m_gameAlienModel.Name; }
    const std::string& SpecieName() const { return m_gameAlienModel.SpecieName; }
    bool UltimateAvailable() const { return m_gameAlienModel.UltimateAvailable; }
    std::int32_t PVECurrentCooldown() const { return m_gameAlienModel.PVECurrentCooldown; }
    const GameAlienModel& GetAlienModel() const override { return m_gameAlienModel; }
    battle::UltimateType GetUltimateType() const { return m_gameAlienModel.UltimateType; }
    const std::string& GetUltimateFxName() const { return m_gameAlienModel.UltiFx; }
    bool IsAlive() const { return m_gameAlienModel.Alive; }
    bool IsFullHP() const { return m_gameAlienModel.CurrentEnergy == m_gameAlienModel.TotalEnergy; }
    UltimateManager* GetUltimateManager() const { return m_ultimateManager.Get(); }
    UltimateManager* GetUltimate() const { return m_ultimateManager.Get(); }
    std::int32_t CollectedOrbs() const { return m_collectedOrbs; }
    GameAlienView* View() const { return m_gameAlienView.Get(); }

    engine::Vector3 GetCollectAndShootPoint() const;
    engine::Vector3 GetAlienPosition() const;
    engine::Vector3 GetAlienLocalPosition() const;

    engine::Vector3 GetTooltipPosition() const override { return GetGameObject().Position(); }
    engine::EventToken AddAlienDieListener(std::function<void()> handler) override;
    void RemoveAlienDieListener(engine::EventToken token) override;

    engine::Ref<GameAlienView> m_gameAlienView;
    engine::Ref<InGameTextManager> m_inGameTextManager;
    engine::Ref<engine::GameObject> m_ultimateParent;
    // Raised once per death; assignment (the row's) replaces every handler.
    engine::Event<GameAlienController&> OnAlienDie;
    // The row's record of the focused target: this creature, or null.
    std::function<void(GameAlienController*)> OnSelectDeselectFocusedAlien;
    std::function<void(GameAlienController&)> OnDiePredeselect;
    engine::Ref<shell::ButtonEvents> ButtonEvents;
    engine::Ref<shell::ButtonEvents> EnergyButtonEvents;
    bool IsUsingHisUltimate = false;
    bool DropsAnEgg = false;
    std::int32_t OrbsToDrop = 0;
    std::unique_ptr<battle::Ultimate> Ultimate;

protected:
    void Awake() override;
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void PlayDefeatSound() const;
    void PlayHeal(engine::GameObject& currentRect, UltimateManager* ultifx, bool focus);

    GameAlienModel m_gameAlienModel;
    engine::Ref<UltimateManager> m_ultimateManager;
    std::int32_t m_collectedOrbs = 0;
};

}  // namespace battle
