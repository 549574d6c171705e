/*
 * Shows one creature's state as bars, markers, tweens and skeleton animations. Awake and Start
 * record resting positions and build paused looping tweens; SetConfig then loads a creature, and
 * the other calls change single parts of the picture. Health and mana each have two bars, one that
 * moves at once and one that SyncEndTurn brings level later, with a flag per pair to keep their
 * tweens from overlapping. Scene parts are reached through refs and skipped when absent. A
 * creature without a skeleton falls back to moving or tinting its still image.
 */
#include "battle/view/GameAlienView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "battle/rules/GameAlienModel.h"
#include "battle/view/AlienGenerator.h"
#include "battle/view/AlienSkeletonGraphic.h"
#include "battle/view/BattleViewValues.h"
#include "battle/view/ChargeAttack.h"
#include "battle/view/ElementList.h"
#include "battle/view/UltimateManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"

namespace battle {
namespace {

constexpr const char* k_reader = "GameAlienView";
constexpr const char* k_intensity = "_Intensity";
// Marks a choice that is not final yet; Select puts the marker back to white.
constexpr engine::Color k_preselectColor{0.5f, 0.5f, 0.5f, 0.5f};
constexpr engine::Color k_grey{0.5f, 0.5f, 0.5f, 1.f};

// A bar's fill for `value` of `total`: empty when the total is 0 or less,
// which a creature without ultimate may have as its mana (0 / 0 would put
// NaN into the slider), and never below 0.
float Fraction(float value, float total) {
    // Written as a negated test so that a NaN total also gives 0, which `total <= 0` would let
    // through.
    if (!(total > 0.f)) return 0.f;
    // There is no upper limit here: 30 of 120 gives 0.25, but 150 of 120 gives 1.25.
    return std::max(0.f, value) / total;
}

// Linear in all four channels, alpha included: t 0 gives `from` and t 1 gives `to`.
engine::Color Blend(engine::Color from, engine::Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

// A whole number from `min` to `max`, both included, from the display source.
int RandomWhole(engine::TweenManager& tweens, int min, int max) {
    // Drawing up to max + 1 and rounding down gives the top number as wide a share as the others.
    // For 2 to 4 the draw runs from 2 to 5, so 4.7 becomes 4, and the clamp turns an exact 5 into
    // 4.
    const float drawn = tweens.Random().Range(static_cast<float>(min), static_cast<float>(max) + 1.f);
    return std::clamp(static_cast<int>(std::floor(drawn)), min, max);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* live = object.Get()) live->SetActive(active);
}

}  // namespace

void GameAlienView::Awake() {
    // SetConfig adds the creature's offset to these recorded places. Adding it to the current
    // place instead would lift a reused view higher with each load.
    if (engine::Image* image = m_alienImage.Get()) m_initialAlienPos = image->GetGameObject().UiRect().anchoredPosition;
    if (engine::GameObject* marker = m_selectContainer.Get()) {
        m_initialSelectorPos = marker->UiRect().anchoredPosition;
        m_initialSelectorScale = marker->LocalScale();
    }
}

void GameAlienView::Start() {
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    if (engine::GameObject* focus = m_focus.Get()) {
        // One turn a second about the view axis, for as long as the marker shows.
        m_targetTween = tweens.LocalRotate(*focus, {0.f, 0.f, 360.f}, 1.f, engine::RotateMode::FastBeyond360)
                            .SetEase(engine::Ease::Linear)
                            .SetLoops(-1)
                            .Pause();
    }
    if (engine::GameObject* collector = m_collector.Get()) {
        // Loops without end but starts paused; SetCollectedOrbsAmount decides when it runs.
        m_collectPointShake = tweens.ShakePosition(*collector, 0.5f, 10.f, 10, 90.f, false, true).SetLoops(-1).Pause();
    }
    // The attack and ultimate-hit movements return the container to this point, so it has to be
    // read before any of them runs.
    if (engine::GameObject* container = m_alienContainer.Get()) m_startingPosition = container->LocalPosition();
    if (engine::Image* bar = m_ultimateBar.Get()) m_ultimatePosition = bar->GetGameObject().LocalPosition();
}

AlienSkeletonGraphic* GameAlienView::SkeletonAnimation() const { return m_skeletonAnimation.Get(); }

// Loads everything the view shows for one creature and may run again on the same view, so it also
// undoes what a death left behind.
void GameAlienView::SetConfig(const GameAlienModel& model) {
    SetActive(m_visual, true);
    GetGameObject().SetActive(true);
    SetAlienSprite(model);

    // An element outside the lists (a colour the tables do not know) fills white.
    const engine::Color* energyColor = ElementEntry(m_hpColors, model.AlienType, k_reader, "energy colour");
    if (engine::Image* fill = m_healthBar.Get()) fill->SetColor(energyColor ? *energyColor : engine::Color::White());
    const engine::Color* trailColor = ElementEntry(m_hpProgressColors, model.AlienType, k_reader, "trailing colour");
    if (engine::Image* fill = m_healthBarProgress.Get())
        fill->SetColor(trailColor ? *trailColor : engine::Color::White());

    // Chooses between the bar set with mana and the one without. ShowLayoutBars later reads the
    // choice back from which parent is active.
    const bool withMagic = model.UltimatePower > 0;
    SetActive(m_barEnergyManaParent, withMagic);
    SetActive(m_barEnergyParent, !withMagic);
    // SquadDie shrinks these bars to 0, and they would stay invisible for the next creature
    // without this.
    if (engine::GameObject* bars = m_healthBarsParent.Get()) bars->SetLocalScale({1.f, 1.f, 1.f});

    // A negative offset counts as 0, so a creature can be raised but not lowered. The marker and
    // the image get the same raise and stay aligned.
    const engine::Vector2 raise{0.f, model.Offset > 0.f ? model.Offset : 0.f};
    if (engine::GameObject* marker = m_selectContainer.Get()) {
        // Scales from the recorded size, not the current one, so repeated loads do not multiply
        // up. A size of 0 or less keeps the recorded scale.
        marker->SetLocalScale(model.Size > 0.f ? m_initialSelectorScale * model.Size : m_initialSelectorScale);
        marker->UiRect().anchoredPosition = m_initialSelectorPos + raise;
    }
    if (engine::Image* image = m_alienImage.Get()) {
        image->GetGameObject().UiRect().anchoredPosition = m_initialAlienPos + raise;
    }

    SetEnergy(model.CurrentEnergy, model.TotalEnergy);
    SetTurnUltimateProgress(model.CurrentMagic, model.Mana, true);
    // SetEnergy moves only the leading health bar; this run brings the trailing one to the same
    // value afterwards.
    StartCoroutine(SyncEndTurn(), "SyncEndTurn");
}

void GameAlienView::SetAlienSprite(const GameAlienModel& model) {
    engine::Image* image = m_alienImage.Get();
    if (image == nullptr) return;
    engine::GameObject& imageObject = image->GetGameObject();
    // The skeleton is created as a child of the image, so the previous one has to go first or two
    // creatures would be drawn on top of each other.
    if (engine::GameObject* previous = imageObject.Child(0)) GetEngine().Destroy(previous);

    // Null when there is no skeleton for this creature; the view then works with the still image
    // alone.
    AlienSkeletonGraphic* skeleton =
        AlienGenerator::InstantiateSkeletonGraphicIfExists(model.AlienType, model.SpecieName, model.Level, imageObject);
    m_skeletonAnimation =
        skeleton != nullptr ? engine::Ref<AlienSkeletonGraphic>(*skeleton) : engine::Ref<AlienSkeletonGraphic>();
    engine::SkeletonGraphic* graphic = skeleton != nullptr ? skeleton->GetSkeletonGraphic() : nullptr;
    if (graphic != nullptr) {
        const auto& source = model.AlienType == board::ElementType::Fire ? m_fireAlienMaterial : m_alienMaterial;
        if (source) {
            graphic->SetMaterial(source);
            // BlinkAnimation moves this same value between 0 and 1, so 0 means the creature starts
            // without a flash.
            graphic->GetMaterial()->SetFloat(k_intensity, 0.f);
        }
    }
    // With a skeleton the image turns transparent instead of inactive, because the skeleton is its
    // child and would vanish with it. The image also still supplies the creature's position and
    // takes the death shake.
    image->SetColor(skeleton != nullptr ? engine::Color{1.f, 1.f, 1.f, 0.f} : engine::Color::White());
    if (skeleton != nullptr) {
        const std::string_view skin = AlienSkeletonGraphic::SkinForAlienName(model.Name);
        // With no skin for the name, the skeleton keeps the one it was created with.
        if (!skin.empty()) skeleton->SetSkin(skin);
    }
}

void GameAlienView::SetAlienImageScale(float size) {
    const float scale = GameplayValue(k_reader, "k_alienContainerGame", 1.f) * size;
    if (engine::Image* image = m_alienImage.Get()) image->GetGameObject().SetLocalScale({scale, scale, 1.f});
}

// Gives the creature a fixed share of the row's width and centres it in its slot. `alienNum`
// counts from 0.
void GameAlienView::SetAlienContainerScale(engine::GameObject& parent, std::int32_t squadSize, std::int32_t alienNum) {
    engine::GameObject& self = GetGameObject();
    const engine::Vector2 size = parent.UiRectSize();
    const float width = size.x / k_rowSlots;
    self.SetLocalPosition({});
    self.SetUiRectSize({width, size.y});
    // Five creatures put numbers 1 and 3 in the back row, four put 1 and 2 there; with any other
    // squad size everyone stands in front.
    const bool backRow = (squadSize == 5 && alienNum % 2 == 1) || (squadSize == 4 && (alienNum == 1 || alienNum == 2));
    float raise = 0.f;
    if (backRow) {
        raise = k_backRowRaise;
        // Sibling order decides what is drawn over what, so the first child ends up behind the
        // front row.
        self.SetAsFirstSibling();
    }
    for (const auto& canvas : {m_alienCanvas, m_barCanvas, m_collectPointCanvas}) {
        engine::Canvas* live = canvas.Get();
        if (live == nullptr) continue;
        // Back-row canvases keep the sorting order they already have.
        if (!backRow) live->SetSortingOrder(k_frontSortingOrder);
        // Nested in the row's canvas now, so it only orders the drawing.
        live->SetEnabled(true);
    }
    // An empty squad gets a slot of 0 instead of a division by zero.
    const float slot = squadSize > 0 ? size.x / static_cast<float>(squadSize) : 0.f;
    // The two width terms cancel out, leaving the middle of the slot. In a row 1000 wide with four
    // creatures a slot is 250, so number 1 lands at 250 + 125 = 375.
    const float x = slot * static_cast<float>(alienNum) + (slot - width) / 2.f + width / 2.f;
    self.SetLocalPosition({x, raise + size.y / 2.f, self.LocalPosition().z});
}

void GameAlienView::SetCollectImage(std::shared_ptr<engine::Sprite> orbSprite, engine::Color typeColor,
                                    board::ElementType type) {
    if (engine::Image* point = m_collectPoint.Get()) {
        point->SetSprite(std::move(orbSprite));
        // Moves the colour three tenths of the way to grey, so a channel of 1.0 becomes 0.85. The
        // glow below gets the colour unmixed.
        point->SetColor(Blend(typeColor, k_grey, 0.3f));
    }
    if (ChargeAttack* glow = m_absorbedGlow.Get()) glow->SetGlowColor(typeColor, type);
    const float scale = GameplayValue(k_reader, "k_ShootPointScale", 1.f);
    if (engine::GameObject* collector = m_collector.Get()) collector->SetLocalScale({scale, scale, scale});
    // Starts the count afresh, which also sets the label, the scale and the shake to match zero
    // orbs.
    SetCollectedOrbsAmount(0);
}

// The collect point grows with each orb up to a maximum, while the label shows the real count.
// With a base of 1, a step of 0.1 and a maximum of 1.5, three orbs give 1.3 and eight stop at 1.5.
void GameAlienView::SetCollectedOrbsAmount(std::int32_t amount) {
    const float scale = std::min(GameplayValue(k_reader, "k_ShootPointScale", 1.f) +
                                     GameplayValue(k_reader, "k_ShootPointOrbsScale", 0.f) * static_cast<float>(amount),
                                 GameplayValue(k_reader, "k_ShootPointMaxScale", 1.f));
    if (engine::GameObject* collector = m_collector.Get()) collector->SetLocalScale({scale, scale, scale});
    // Reaching the threshold starts the shake and dropping below it, as on a reset to 0, pauses it
    // again.
    if (static_cast<float>(amount) >= GameplayValue(k_reader, "k_ShootPointOrbsToShake", 0.f)) {
        m_collectPointShake.Play();
    } else {
        m_collectPointShake.Pause();
    }
    if (engine::Label* label = m_collectedAmount.Get()) label->SetText(std::to_string(amount));
}

// The glow is ended before the collector is hidden. The number has its own switch, so the point
// can show without it.
void GameAlienView::ShowCollectedOrbs(bool showBase, bool showNums) {
    if (!showBase) {
        if (ChargeAttack* glow = m_absorbedGlow.Get()) glow->HideGlow();
    }
    SetActive(m_collector, showBase);
    if (engine::Label* label = m_collectedAmount.Get()) label->GetGameObject().SetActive(showNums);
}

// An enemy's collect point is opened here, without its number, before the glow starts. An ally's
// glow starts only when it is already visible on screen, so this call does not open the point for
// it.
void GameAlienView::GlowAbsorbedOrbs(bool enemy) {
    ChargeAttack* glow = m_absorbedGlow.Get();
    if (glow == nullptr) return;
    if (enemy) {
        ShowCollectedOrbs(true, false);
        glow->ShowGlow();
    } else if (glow->GetGameObject().ActiveInHierarchy()) {
        glow->ShowGlow();
    }
}

// The tween reads its start from the slider itself, so a change that arrives mid-movement goes on
// from where the bar stands.
engine::Tween GameAlienView::TweenSlider(engine::Slider& slider, float end, float duration) {
    return engine::TweenManager::Of(GetEngine())
        .To<engine::Slider>(
            slider, [](engine::Slider& target) { return target.Value(); },
            [](engine::Slider& target, float value) { target.SetValue(value); }, end, duration);
}

// Leaves the trailing bar where it is, so the energy just lost shows as the gap between the two
// until SyncEndTurn closes it.
void GameAlienView::SetEnergy(std::int32_t actualEnergy, std::int32_t totalEnergy) {
    if (engine::Slider* bar = m_healthBarSlider.Get()) {
        TweenSlider(*bar, Fraction(static_cast<float>(actualEnergy), static_cast<float>(totalEnergy)), k_barSeconds);
    }
}

void GameAlienView::SetTurnUltimateProgress(float currentUltimateProgress, float totalUltimateValue, bool syncronize) {
    const float progress = Fraction(currentUltimateProgress, totalUltimateValue);
    engine::Slider* duringTurn = m_ultimateBarDuringTurnSlider.Get();
    // During a turn only the turn bar moves; the main bar keeps the earlier amount until the two
    // are synchronised.
    if (!syncronize) {
        if (duringTurn != nullptr) TweenSlider(*duringTurn, progress, k_turnMagicSeconds);
        return;
    }
    if (duringTurn != nullptr) duringTurn->SetValue(progress);
    engine::Slider* main = m_ultimateBarSlider.Get();
    if (main == nullptr) return;
    // Keeps SyncEndTurn from starting a second tween on the main bar while this one runs.
    isSyncronizingMana = true;
    // The view can be destroyed before the tween ends, so the callback checks `self` before it
    // touches the member through `this`.
    TweenSlider(*main, progress, k_barSeconds).OnComplete([this, self = engine::Ref<GameAlienView>(*this)] {
        if (self) isSyncronizingMana = false;
    });
}

void GameAlienView::SyncronizeEndTurn() { StartCoroutine(SyncEndTurn(), "SyncEndTurn"); }

engine::Routine GameAlienView::SyncEndTurn() {
    // Waits for bar tweens started just before this call to finish, since the leading bars' values
    // are read below as targets.
    co_await engine::WaitForSeconds{k_barSeconds};
    const engine::Ref<GameAlienView> self(*this);
    engine::Slider* main = m_ultimateBarSlider.Get();
    engine::Slider* duringTurn = m_ultimateBarDuringTurnSlider.Get();
    // Each pair has its own flag, so a busy mana bar does not hold back the health bar. A run that
    // finds a flag set skips that pair.
    if (!isSyncronizingMana && main != nullptr && duringTurn != nullptr) {
        isSyncronizingMana = true;
        TweenSlider(*main, duringTurn->Value(), k_barSeconds).OnComplete([this, self] {
            if (self) isSyncronizingMana = false;
        });
    }
    engine::Slider* trailing = m_healthBarProgressSlider.Get();
    engine::Slider* energy = m_healthBarSlider.Get();
    if (!isSyncronizingHealth && trailing != nullptr && energy != nullptr) {
        isSyncronizingHealth = true;
        // The target is the leading bar's value at this moment; if energy changes during the
        // tween, another run is needed to catch up.
        TweenSlider(*trailing, energy->Value(), k_barSeconds).OnComplete([this, self] {
            if (self) isSyncronizingHealth = false;
        });
    }
}

void GameAlienView::PlayUltimateBarScaleAnim() {
    engine::Image* bar = m_ultimateBar.Get();
    if (bar == nullptr) return;
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    engine::GameObject& object = bar->GetGameObject();
    tweens.CreateSequence().Append(tweens.Scale(object, 1.3f, 0.2f)).Append(tweens.Scale(object, 1.f, 0.2f));
}

void GameAlienView::PlayUltimateAvailableAnimation() {
    SetActive(m_normalUltimateBar, false);
    SetActive(m_chargedUltimateBar, true);
    SetActive(m_chargedUltimateAura, true);
}

// Besides swapping the looks back, this returns the bar to full scale and its recorded position,
// which undoes a scale pulse cut short.
void GameAlienView::PauseUltimateAvailableAnimation() {
    SetActive(m_normalUltimateBar, true);
    SetActive(m_chargedUltimateBar, false);
    SetActive(m_chargedUltimateAura, false);
    if (engine::Image* bar = m_ultimateBar.Get()) {
        engine::GameObject& object = bar->GetGameObject();
        object.SetLocalScale({1.f, 1.f, 1.f});
        object.SetLocalPosition(m_ultimatePosition);
    }
}

// Each bar set has a normal and a cooldown layout, and exactly one of the two is switched on
// within the set in use.
void GameAlienView::ShowLayoutBars(bool cooldown) {
    const bool withMagic = m_barEnergyManaParent && m_barEnergyManaParent->ActiveSelf();
    SetActive(withMagic ? m_barEnergyMana : m_barEnergy, !cooldown);
    SetActive(withMagic ? m_barEnergyManaTurn : m_barEnergyTurn, cooldown);
}

void GameAlienView::ActivateCooldown(bool isActive, std::int32_t value) {
    // The sequence loops without end, so the old one has to be killed before a new one replaces
    // its handle.
    m_cooldownTween.Kill();
    if (engine::Label* ready = m_alienCooldownReady.Get()) {
        engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
        m_cooldownTween = tweens.CreateSequence();
        m_cooldownTween.Append(tweens.ColorTo(*ready, m_startCooldownColor, 0.25f))
            .AppendInterval(0.1f)
            .Append(tweens.ColorTo(*ready, m_endCooldownColor, 0.25f));
        m_cooldownTween.SetLoops(-1).Pause();
    }
    SetActive(m_countdownContainer, isActive);
    ShowLayoutBars(isActive);
    // Comes last because it plays or pauses the sequence built above.
    SetCoolDown(value);
}

// At 1 the number gives way to the red container and the colour loop runs. Any other value, 0
// included, shows the number and pauses the loop.
void GameAlienView::SetCoolDown(std::int32_t value) {
    engine::Label* number = m_alienCooldown.Get();
    if (number != nullptr) number->SetText(std::to_string(value));
    const bool lastTurn = value == 1;
    if (number != nullptr) number->GetGameObject().SetActive(!lastTurn);
    SetActive(m_countdownContainerRed, lastTurn);
    if (lastTurn) {
        m_cooldownTween.Play();
    } else {
        m_cooldownTween.Pause();
    }
}

void GameAlienView::Select(bool select) {
    if (engine::Image* image = m_focusImage.Get()) image->SetColor(engine::Color::White());
    SetActive(m_selectContainer, select);
    if (select) {
        m_targetTween.Play();
    } else {
        m_targetTween.Pause();
    }
}

// Shows the marker tinted and at rest, where Select shows it white and turning.
void GameAlienView::PreSelect() {
    SetActive(m_selectContainer, true);
    if (engine::Image* image = m_focusImage.Get()) image->SetColor(k_preselectColor);
    m_targetTween.Pause();
}

void GameAlienView::PreDeselect() {
    if (engine::Image* image = m_focusImage.Get()) image->SetColor(engine::Color::White());
    SetActive(m_selectContainer, false);
}

// Only the tint changes: the current focus keeps its marker on screen while another target is
// being considered.
void GameAlienView::PreDeselectCurrentFocus() {
    if (engine::Image* image = m_focusImage.Get()) image->SetColor(k_preselectColor);
}

// Without a skeleton the container makes a small hop of 2 to 4 units instead, 0.2 seconds up and
// 0.2 back.
void GameAlienView::PlayAttackAnimation() {
    if (AlienSkeletonGraphic* skeleton = m_skeletonAnimation.Get()) {
        skeleton->PlayAnimation("ATTACK");
        return;
    }
    engine::GameObject* container = m_alienContainer.Get();
    if (container == nullptr) return;
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    const float k = static_cast<float>(RandomWhole(tweens, 2, 4));
    // The end callback holds a ref and a copied position rather than the view, so it does nothing
    // if the container is gone by then.
    const engine::Ref<engine::GameObject> target(*container);
    const engine::Vector3 home = m_startingPosition;
    tweens.CreateSequence()
        .Append(tweens.LocalMove(*container, {0.f, k, home.z}, 0.2f))
        .Append(tweens.LocalMove(*container, home, 0.2f))
        .OnComplete([target, home] {
            if (engine::GameObject* live = target.Get()) live->SetLocalPosition(home);
        });
}

void GameAlienView::PlayGetHitAnimation() {
    if (engine::GameObject* container = m_alienContainer.Get()) {
        engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
        tweens.ShakePosition(*container, 0.35f, 15.f, RandomWhole(tweens, 10, 13), 30.f, false, false);
    }
    BlinkAnimation();
}

// Three flashes of the skeleton's material, each 0.01 up, 0.02 held and 0.01 down, with two gaps
// of 0.03 between them: 0.18 seconds in all. It ends at intensity 0, so no flash stays on.
void GameAlienView::BlinkAnimation() {
    AlienSkeletonGraphic* skeleton = m_skeletonAnimation.Get();
    engine::SkeletonGraphic* graphic = skeleton != nullptr ? skeleton->GetSkeletonGraphic() : nullptr;
    if (graphic == nullptr) return;
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    const auto intensity = [&tweens, graphic](float end) {
        return tweens.To<engine::SkeletonGraphic>(
            *graphic, [](engine::SkeletonGraphic& g) { return g.GetMaterial()->GetFloat(k_intensity); },
            [](engine::SkeletonGraphic& g, float value) { g.GetMaterial()->SetFloat(k_intensity, value); }, end, 0.01f);
    };
    engine::Sequence blink = tweens.CreateSequence();
    for (int flash = 0; flash < 3; ++flash) {
        blink.Append(intensity(1.f)).AppendInterval(0.02f).Append(intensity(0.f));
        if (flash < 2) blink.AppendInterval(0.03f);
    }
}

// The skeleton branch has to return early: the code below ends by turning the image white, which
// would uncover the still picture behind the skeleton.
void GameAlienView::PlayGetHitByUltimateAnimation() {
    if (AlienSkeletonGraphic* skeleton = m_skeletonAnimation.Get()) {
        skeleton->PlayAnimation("HURT");
        return;
    }
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    if (engine::GameObject* container = m_alienContainer.Get()) {
        // One drawn number from 7 to 9 serves as both the height of the punch and its vibration
        // count.
        const int vibrato = RandomWhole(tweens, 7, 9);
        const engine::Ref<engine::GameObject> target(*container);
        const engine::Vector3 home = m_startingPosition;
        tweens.PunchPosition(*container, {0.f, static_cast<float>(vibrato), 0.f}, 0.5f, vibrato, 1.f, false)
            .OnComplete([target, home] {
                if (engine::GameObject* live = target.Get()) live->SetLocalPosition(home);
            });
    }
    if (engine::Image* image = m_alienImage.Get()) {
        image->SetColor(k_grey);
        tweens.ColorTo(*image, engine::Color::White(), 0.5f);
    }
}

// The ref is taken by value because the coroutine can outlive the caller's variable. It stays
// suspended for the seconds ExplodeUltimate returns, so whoever waits on it waits for the effect.
engine::Routine GameAlienView::PlayEffect(engine::Vector3 pos, engine::Ref<UltimateManager> ulti) {
    UltimateManager* effect = ulti.Get();
    if (effect == nullptr) co_return;
    co_await engine::WaitForSeconds{effect->ExplodeUltimate(pos)};
}

engine::Routine GameAlienView::PlayHealAnimation(engine::Vector3 pos, engine::Ref<UltimateManager> ulti) {
    return PlayEffect(pos, std::move(ulti));
}

engine::Routine GameAlienView::PlayFocusHealAnimation(engine::Vector3 pos, engine::Ref<UltimateManager> ulti) {
    return PlayEffect(pos, std::move(ulti));
}

// In PvE the creature shrinks away and its view is reset for reuse; otherwise it stays on the
// field, stunned and without bars.
void GameAlienView::PlayDieAnimation(bool isPve) {
    if (isPve) {
        PveDie();
    } else {
        SquadDie();
    }
}

void GameAlienView::ShakeImage() {
    if (engine::Image* image = m_alienImage.Get()) {
        engine::TweenManager::Of(GetEngine()).ShakePosition(image->GetGameObject(), 0.5f, 1.f, 10, 90.f, false, true);
    }
}

void GameAlienView::PveDie() {
    ShakeImage();
    engine::Image* image = m_alienImage.Get();
    // With no image there is no tween to wait for, so the reset happens at once.
    if (image == nullptr) {
        SetFastDead();
        return;
    }
    engine::TweenManager::Of(GetEngine())
        .Scale(image->GetGameObject(), 0.f, 0.5f)
        .OnComplete([self = engine::Ref<GameAlienView>(*this)] {
            if (GameAlienView* view = self.Get()) view->SetFastDead();
        });
}

// Hides the creature and prepares the view for the next one: mana bars empty, health bars full,
// and the image back at its normal scale after PveDie shrank it to 0. The skeleton is switched off
// too; SetAlienSprite creates a new one on the next load.
void GameAlienView::SetFastDead() {
    SetActive(m_visual, false);
    PauseUltimateAvailableAnimation();
    for (const auto& bar : {m_ultimateBarSlider, m_ultimateBarDuringTurnSlider}) {
        if (engine::Slider* live = bar.Get()) live->SetValue(0.f);
    }
    for (const auto& bar : {m_healthBarSlider, m_healthBarProgressSlider}) {
        if (engine::Slider* live = bar.Get()) live->SetValue(1.f);
    }
    if (engine::Image* image = m_alienImage.Get()) image->GetGameObject().SetLocalScale(k_alienScale);
    if (AlienSkeletonGraphic* skeleton = m_skeletonAnimation.Get()) skeleton->GetGameObject().SetActive(false);
}

void GameAlienView::SquadDie() {
    PlayStunAnimation(true);
    ShakeImage();
    engine::GameObject* bars = m_healthBarsParent.Get();
    // Shared by both paths, so the defeated look also appears when there are no bars to shrink.
    const auto finish = [self = engine::Ref<GameAlienView>(*this)] {
        if (GameAlienView* view = self.Get()) {
            view->PauseUltimateAvailableAnimation();
            view->PlayDefeatedAnimation();
        }
    };
    if (bars == nullptr) {
        finish();
        return;
    }
    engine::TweenManager::Of(GetEngine()).Scale(*bars, 0.f, 0.5f).OnComplete(finish);
}

void GameAlienView::PlayStunAnimation(bool play) { SetActive(m_stunEffect, play); }

void GameAlienView::PlayDefeatedAnimation() {
    if (AlienSkeletonGraphic* skeleton = m_skeletonAnimation.Get()) {
        // The same loop as PlayIdleAnimation with 0.25 in place of 1, so calling that method ends
        // the defeated look.
        skeleton->PlayAnimationOnLoop(AlienSkeletonGraphic::k_idleAnimation, 0.25f);
    }
}

void GameAlienView::PlayIdleAnimation() {
    if (AlienSkeletonGraphic* skeleton = m_skeletonAnimation.Get()) {
        skeleton->PlayAnimationOnLoop(AlienSkeletonGraphic::k_idleAnimation, 1.f);
    }
}

void GameAlienView::PlayVictoryAnimation() {
    if (m_victoryEffect) {
        engine::GameObject& effect = GetEngine().Instantiate(*m_victoryEffect, &GetGameObject());
        effect.SetLocalScale({200.f, 200.f, 200.f});
        // Each call creates a new effect, and the timed destroy keeps them from piling up under
        // the view.
        GetEngine().Destroy(&effect, 3.f);
    }
    if (AlienSkeletonGraphic* skeleton = m_skeletonAnimation.Get()) skeleton->PlayAnimationOnLoop("FANFARE", 1.f);
}

// Falls back to the view's own position, so orbs and shots still have a point to use.
engine::Vector3 GameAlienView::GetCollectAndShootPoint() const {
    const engine::Image* point = m_collectPoint.Get();
    return point != nullptr ? point->GetGameObject().Position() : GetGameObject().Position();
}

engine::Vector3 GameAlienView::GetAlienPosition() const {
    const engine::Image* image = m_alienImage.Get();
    return image != nullptr ? image->GetGameObject().Position() : GetGameObject().Position();
}

// Without an image this answers the zero vector, not the view's position as the world-space
// getters do.
engine::Vector3 GameAlienView::GetAlienLocalPosition() const {
    const engine::Image* image = m_alienImage.Get();
    return image != nullptr ? image->GetGameObject().LocalPosition() : engine::Vector3{};
}

// Null without a bar, so callers have to check; the position getter below does and falls back to
// the view.
engine::GameObject* GameAlienView::GetAlienUltimateBarTransform() const {
    const engine::Image* bar = m_ultimateBar.Get();
    return bar != nullptr ? &bar->GetGameObject() : nullptr;
}

engine::Vector3 GameAlienView::GetAlienUltimateBarPosition() const {
    const engine::GameObject* bar = GetAlienUltimateBarTransform();
    return bar != nullptr ? bar->Position() : GetGameObject().Position();
}

void GameAlienView::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_alienImage);
    fields.Reference(m_alienContainer);
    fields.Reference(m_visual);
    fields.Reference(m_selectContainer);
    fields.Reference(m_healthBarsParent);
    fields.Reference(m_collector);
    fields.Reference(m_collectPoint);
    fields.Reference(m_focusImage);
    fields.Reference(m_focus);
    fields.Reference(m_stunEffect);
    fields.Reference(m_skeletonAnimation);
}

}  // namespace battle
