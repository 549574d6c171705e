#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "board/rules/ElementType.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Vector.h"
#include "engine/tween/Color.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "engine/ui/Slider.h"
#include "shell/BaseComponent.h"

namespace battle {

class AlienSkeletonGraphic;
class ChargeAttack;
class UltimateManager;
struct GameAlienModel;

// The looks of one battle creature: its image or skeleton, its energy and
// magic bars, the collect point with its counter, an enemy's cooldown, the
// target marker and the animations of attack, hit, heal, death, defeat and
// victory. It keeps no combat state; its controller tells it what to show.
//
// Each kind of bar comes twice so a turn's changes read well: the energy bar
// and the during-turn magic bar move at once, the trailing energy bar and the
// main magic bar catch up 0.3 s after the turn (SyncEndTurn). Bars run 0..1.
class GameAlienView : public shell::BaseComponent {
public:
    static constexpr float k_barSeconds = 0.3f;
    static constexpr float k_turnMagicSeconds = 0.5f;
    // Units a back-row creature stands above the front row.
    static constexpr float k_backRowRaise = 170.f;
    // Row width over a creature's width: five creatures and a little air.
    static constexpr float k_rowSlots = 5.3f;
    static constexpr int k_frontSortingOrder = 3;

    void SetConfig(const GameAlienModel& model);
    void SetAlienSprite(const GameAlienModel& model);
    // Image scale k_alienContainerGame x size on the screen plane.
    void SetAlienImageScale(float size);
    // Size and place in a row of `squadSize` inside `parent`'s rectangle; the
    // creature's canvases start ordering its drawing from here.
    void SetAlienContainerScale(engine::GameObject& parent, std::int32_t squadSize, std::int32_t alienNum);

    void SetCollectImage(std::shared_ptr<engine::Sprite> orbSprite, engine::Color typeColor, board::ElementType type);
    void SetCollectedOrbsAmount(std::int32_t amount);
    void ShowCollectedOrbs(bool showBase, bool showNums);
    void GlowAbsorbedOrbs(bool enemy);

    // A total of 0 or less shows an empty bar rather than dividing by it.
    void SetEnergy(std::int32_t actualEnergy, std::int32_t totalEnergy);
    void SetTurnUltimateProgress(float currentUltimateProgress, float totalUltimateValue, bool syncronize);
    void SyncronizeEndTurn();
    void PlayUltimateBarScaleAnim();
    void PlayUltimateAvailableAnimation();
    void PauseUltimateAvailableAnimation();

    void ActivateCooldown(bool isActive, std::int32_t value);
    void SetCoolDown(std::int32_t value);

    void Select(bool select);
    void PreSelect();
    void PreDeselect();
    void PreDeselectCurrentFocus();

    void PlayAttackAnimation();
    void PlayGetHitAnimation();
    void BlinkAnimation();
    void PlayGetHitByUltimateAnimation();
    engine::Routine PlayHealAnimation(engine::Vector3 pos, engine::Ref<UltimateManager> ulti);
    engine::Routine PlayFocusHealAnimation(engine::Vector3 pos, engine::Ref<UltimateManager> ulti);

    void PlayDieAnimation(bool isPve);
    void PveDie();
    void SquadDie();
    void SetFastDead();
    void PlayStunAnimation(bool play);
    void PlayDefeatedAnimation();
    void PlayIdleAnimation();
    void PlayVictoryAnimation();

    engine::Vector3 GetCollectAndShootPoint() const;
    engine::Vector3 GetAlienPosition() const;
    engine::Vector3 GetAlienLocalPosition() const;
    engine::GameObject* GetAlienUltimateBarTransform() const;
    engine::Vector3 GetAlienUltimateBarPosition() const;

    AlienSkeletonGraphic* SkeletonAnimation() const;
    bool IsSyncronizingMana() const { return isSyncronizingMana; }
    bool IsSyncronizingHealth() const { return isSyncronizingHealth; }
    bool IsCollectPointShaking() const { return m_collectPointShake.IsPlaying(); }
    bool IsCooldownPulsing() const { return m_cooldownTween.IsPlaying(); }
    bool IsMarkerSpinning() const { return m_targetTween.IsPlaying(); }

    engine::Ref<engine::Image> m_alienImage;
    engine::Ref<engine::GameObject> m_alienContainer;
    engine::Ref<engine::GameObject> m_visual;
    engine::Ref<engine::GameObject> m_selectContainer;
    engine::Ref<engine::GameObject> m_barEnergyParent;
    engine::Ref<engine::GameObject> m_barEnergy;
    engine::Ref<engine::GameObject> m_barEnergyTurn;
    engine::Ref<engine::GameObject> m_barEnergyManaParent;
    engine::Ref<engine::GameObject> m_barEnergyMana;
    engine::Ref<engine::GameObject> m_barEnergyManaTurn;
    engine::Ref<engine::GameObject> m_healthBarsParent;
    engine::Ref<engine::Slider> m_healthBarSlider;
    engine::Ref<engine::Image> m_healthBar;
    engine::Ref<engine::Slider> m_healthBarProgressSlider;
    engine::Ref<engine::Image> m_healthBarProgress;
    engine::Ref<engine::Slider> m_ultimateBarSlider;
    engine::Ref<engine::Slider> m_ultimateBarDuringTurnSlider;
    engine::Ref<engine::Image> m_ultimateBar;
    engine::Ref<engine::GameObject> m_normalUltimateBar;
    engine::Ref<engine::GameObject> m_chargedUltimateBar;
    engine::Ref<engine::GameObject> m_chargedUltimateAura;
    engine::Ref<engine::GameObject> m_collector;
    engine::Ref<engine::Image> m_collectPoint;
    engine::Ref<ChargeAttack> m_absorbedGlow;
    engine::Ref<engine::Label> m_collectedAmount;
    engine::Ref<engine::Label> m_alienCooldown;
    engine::Ref<engine::Label> m_alienCooldownReady;
    engine::Ref<engine::GameObject> m_countdownContainer;
    engine::Ref<engine::GameObject> m_countdownContainerRed;
    engine::Color m_startCooldownColor = engine::Color::White();
    engine::Color m_endCooldownColor = engine::Color::White();
    engine::Ref<engine::Image> m_focusImage;
    engine::Ref<engine::GameObject> m_focus;
    engine::Ref<engine::GameObject> m_stunEffect;
    std::shared_ptr<const engine::ObjectTemplate> m_victoryEffect;
    std::shared_ptr<engine::Material> m_alienMaterial;
    std::shared_ptr<engine::Material> m_fireAlienMaterial;
    // Indexed by element; an element outside them keeps the fill's colour.
    std::vector<engine::Color> m_hpColors;
    std::vector<engine::Color> m_hpProgressColors;
    engine::Ref<engine::Canvas> m_alienCanvas;
    engine::Ref<engine::Canvas> m_barCanvas;
    engine::Ref<engine::Canvas> m_collectPointCanvas;
    // Image scale restored when a PvE enemy vanishes.
    engine::Vector3 k_alienScale{0.4f, 0.4f, 1.f};

protected:
    void Awake() override;
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine SyncEndTurn();
    engine::Tween TweenSlider(engine::Slider& slider, float end, float duration);
    void ShakeImage();
    void ShowLayoutBars(bool cooldown);
    engine::Routine PlayEffect(engine::Vector3 pos, engine::Ref<UltimateManager> ulti);

    engine::Tween m_targetTween;
    engine::Tween m_collectPointShake;
    engine::Sequence m_cooldownTween;
    engine::Vector3 m_startingPosition;
    engine::Vector3 m_ultimatePosition;
    engine::Ref<AlienSkeletonGraphic> m_skeletonAnimation;
    bool isSyncronizingMana = false;
    bool isSyncronizingHealth = false;
    engine::Vector2 m_initialAlienPos;
    engine::Vector2 m_initialSelectorPos;
    engine::Vector3 m_initialSelectorScale{1.f, 1.f, 1.f};
};

}  // namespace battle
