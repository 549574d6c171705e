/*
 * Keeps one creature's battle model and mirrors each change of it on the creature's view, with its
 * sounds, floating texts and ultimate effect. LoadGameAlienController must come first, since it
 * supplies the model that the other methods read and change. Damage, healing and orb collection
 * update the model and then pass the new values to the view, which may be missing; the model still
 * stays correct in that case. Death is announced from SubstractEnergy through callbacks and an
 * event, and ResurrectAlien brings the creature back.
 */
#include "battle/view/GameAlienController.h"

#include <utility>

#include "battle/view/BattleViewValues.h"
#include "battle/view/ReferenceVault.h"
#include "board/rules/OrbType.h"
#include "board/view/BoardViewSupport.h"
#include "data/SpeciesManager.h"
#include "data/TablesError.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "logging/Logger.h"
#include "shell/SoundsDictionary.h"

namespace battle {
namespace {

const shell::SoundKeyList* UltimateSound(board::ElementType element) {
    switch (element) {
    case board::ElementType::Fire: return &shell::SoundsDictionary::ULTI_RED;
    case board::ElementType::Water: return &shell::SoundsDictionary::ULTI_BLUE;
    case board::ElementType::Plant: return &shell::SoundsDictionary::ULTI_GREEN;
    case board::ElementType::Light: return &shell::SoundsDictionary::ULTI_YELLOW;
    case board::ElementType::Shadow: return &shell::SoundsDictionary::ULTI_PURPLE;
    // Elements without a sound of their own give null, which UseUltimate takes as silence.
    default: return nullptr;
    }
}

}  // namespace

void GameAlienController::Awake() {
    // When no object has the tag, the reference set beforehand is kept.
    if (engine::GameObject* parent = GetEngine().FindWithTag(UltimateManager::k_parentTag)) m_ultimateParent = parent;
}

void GameAlienController::Start() {
    if (const engine::Ref<ReferenceVault> vault = ReferenceVault::Instance()) {
        // The vault's manager replaces the wired one; without a vault the wired one stays in use.
        m_inGameTextManager = vault->m_inGameTextManager;
    }
}

void GameAlienController::LoadGameAlienController(const GameAlienModel& model, GameMode mode) {
    m_gameAlienModel = model;
    GameAlienView* view = m_gameAlienView.Get();
    if (view != nullptr) view->SetConfig(model);
    if (view != nullptr) {
        // These defaults, no sprite and white, reach the view when the vault or its resources are
        // missing.
        std::shared_ptr<engine::Sprite> orbSprite;
        engine::Color color = engine::Color::White();
        if (const engine::Ref<ReferenceVault> vault = ReferenceVault::Instance()) {
            if (board::OrbResources* orbs = vault->OrbResources()) {
                orbSprite = orbs->GetOrbSprites(model.AlienType, board::OrbType::BoardOrb);
            }
            if (GameAlienResources* looks = vault->AlienResources()) color = looks->GetTypeColor(model.AlienType);
        }
        view->SetCollectImage(std::move(orbSprite), color, model.AlienType);
        view->SetAlienImageScale(model.Size);
    }
    // Done for dead creatures too, so one that is resurrected later already has its effect.
    InitializeUltimate();
    // A creature can be loaded already dead. PvE enemies take the view's fast path, and others go
    // through SquadDie.
    if (!model.Alive && view != nullptr) {
        if (mode == GameMode::PVE && model.GroupType == battle::GroupType::Enemy) {
            view->SetFastDead();
        } else {
            view->SquadDie();
        }
    }
}

void GameAlienController::InitializeUltimate() {
    // The current presentation stays when the type has none of its own.
    if (auto presentation = Ultimate::ForType(m_gameAlienModel.UltimateType)) Ultimate = std::move(presentation);
    // The old effect's whole object goes before a new one is made, so loading again does not pile
    // up effects under the parent. The reference is then cleared, because the new creation may
    // yield nothing.
    if (UltimateManager* previous = m_ultimateManager.Get()) GetEngine().Destroy(&previous->GetGameObject());
    m_ultimateManager.Reset();
    if (UltimateManager* effect = UltimateManager::InstantiateForAlien(m_gameAlienModel, m_ultimateParent.Get())) {
        m_ultimateManager = *effect;
    }
}

void GameAlienController::ReceiveDamage(std::int32_t lifePoints, board::ElementType attackType,
                                        board::ElementType defenderType, bool isUltimate, bool isPve) {
    // The energy goes first, so on a deadly hit the death callbacks run before the text appears.
    // The text shows the full damage, even beyond the energy that was left.
    SubstractEnergy(lifePoints, isUltimate, isPve);
    ShowTextDamage(lifePoints, attackType, defenderType);
}

void GameAlienController::SubstractEnergy(std::int32_t lifePoints, bool isUltimate, bool isPve) {
    GameAlienModel& model = m_gameAlienModel;
    // The model is not clamped: 30 energy minus 50 leaves -20, while the death branch shows the
    // view 0.
    model.CurrentEnergy -= lifePoints;
    GameAlienView* view = m_gameAlienView.Get();
    // The Alive test makes death happen once; further hits on a dead creature skip this branch.
    if (model.CurrentEnergy <= 0 && model.Alive) {
        if (view != nullptr) view->SetEnergy(0, model.TotalEnergy);
        // Cleared before any callback, so listeners see a dead creature and a hit from within them
        // cannot start the death again.
        model.Alive = false;
        if (view != nullptr) {
            if (model.GroupType == battle::GroupType::Ally) view->PlayStunAnimation(true);
            view->PlayDieAnimation(isPve);
        }
        PlayDefeatSound();
        // Clears the focus before the death callbacks run, so a handler that picks a new target is
        // not undone by this.
        Deselect();
        if (OnDiePredeselect) OnDiePredeselect(*this);
        OnAlienDie.Invoke(*this);
        return;
    }
    if (view == nullptr) return;
    view->SetEnergy(model.CurrentEnergy, model.TotalEnergy);
    if (!isUltimate) {
        view->PlayGetHitAnimation();
    } else if (model.Alive) {
        view->PlayGetHitByUltimateAnimation();
    }
}

void GameAlienController::PlayDefeatSound() const {
    std::string stem;
    try {
        stem = data::SpeciesManager::Instance()->GetRace(m_gameAlienModel.SpecieName, "defeat");
    } catch (const data::TablesError& error) {
        // A model from a PvP server may name a species this catalogue lacks:
        // the death goes on without its sound.
        logging::Logger::Instance().Warning("GameAlienController: no defeat sound for " + m_gameAlienModel.SpecieName +
                                            ": " + error.what());
        return;
    }
    PlayBattleSound("Audio/" + stem + "_07_Defeat");
}

void GameAlienController::ShowTextDamage(std::int32_t damage, board::ElementType attackType,
                                         board::ElementType defenderType) {
    InGameTextManager* texts = m_inGameTextManager.Get();
    if (texts == nullptr) {
        logging::Logger::Instance().Warning("GameAlienController: no floating-text manager, no damage text");
        return;
    }
    // The text is tied to this object but placed at the creature's image, when there is a view to
    // ask.
    texts->ShowHitTexts(GetGameObject(), GetAlienPosition().XY(), damage, attackType, defenderType);
}

void GameAlienController::HealAlien(std::int32_t lifePoints) {
    GameAlienModel& model = m_gameAlienModel;
    // Healing stops at the total: 80 + 30 of 100 gives 100. Alive is left as it is, so healing
    // alone does not revive.
    model.CurrentEnergy =
        model.CurrentEnergy + lifePoints > model.TotalEnergy ? model.TotalEnergy : model.CurrentEnergy + lifePoints;
    if (GameAlienView* view = m_gameAlienView.Get()) view->SetEnergy(model.CurrentEnergy, model.TotalEnergy);
}

void GameAlienController::CollectOrb(const GameAlienModel& alienR, bool IsUltimateOrb) {
    GameAlienModel& model = m_gameAlienModel;
    if (!model.Alive) return;
    GameAlienView* view = m_gameAlienView.Get();
    // Taken before the model is overwritten, as it needs both values: going from 12 to 20 shows a
    // gain of 8. A drop or no change shows no text.
    const float gain = alienR.CurrentMagic - model.CurrentMagic;
    if (gain > 0.f && view != nullptr) {
        InGameTextManager* texts = m_inGameTextManager.Get();
        engine::GameObject* bar = view->GetAlienUltimateBarTransform();
        if (texts != nullptr && bar != nullptr) {
            texts->ShowAbsortionText(*bar, view->GetAlienUltimateBarPosition().XY(), gain);
        }
    }
    // The incoming values replace the old ones instead of being added, so applying the same state
    // twice does no harm.
    model.CurrentMagic = alienR.CurrentMagic;
    model.UltimateAvailable = alienR.UltimateAvailable;
    if (view == nullptr) return;
    if (model.CurrentMagic >= model.Mana) view->PlayUltimateAvailableAnimation();
    view->SetTurnUltimateProgress(model.CurrentMagic, model.Mana, false);
    if (IsUltimateOrb) view->PlayUltimateBarScaleAnim();
}

void GameAlienController::PVEAbsorbOrbs(const AlienSnapshot& alienR, float currentMagic) {
    GameAlienModel& model = m_gameAlienModel;
    model.CurrentMagic = currentMagic;
    GameAlienView* view = m_gameAlienView.Get();
    // A snapshot that reports an ultimate this turn shows a full bar first, overriding the magic
    // passed in. The flag blocks another refill for as long as it stays set.
    if (alienR.ultimateDoneInThisTurn && !IsUsingHisUltimate && model.Alive) {
        IsUsingHisUltimate = true;
        model.CurrentMagic = model.Mana;
        model.UltimateAvailable = true;
        if (view != nullptr) view->PlayUltimateAvailableAnimation();
    }
    if (view != nullptr) view->SetTurnUltimateProgress(model.CurrentMagic, model.Mana, false);
}

void GameAlienController::FillUltimate() {
    GameAlienModel& model = m_gameAlienModel;
    model.CurrentMagic = model.Mana;
    model.UltimateAvailable = true;
    if (GameAlienView* view = m_gameAlienView.Get()) {
        view->PlayUltimateAvailableAnimation();
        view->SetTurnUltimateProgress(model.Mana, model.Mana, false);
    }
}

void GameAlienController::SetUltimateAvailable() {
    // Plays the animation only; the model's flag and magic are untouched, unlike in FillUltimate.
    if (GameAlienView* view = m_gameAlienView.Get()) view->PlayUltimateAvailableAnimation();
}

void GameAlienController::UseUltimate() {
    GameAlienModel& model = m_gameAlienModel;
    // The model is emptied first, so the ultimate counts as spent even without a view. The sound
    // does not need a view either.
    model.UltimateAvailable = false;
    model.CurrentMagic = 0.f;
    if (GameAlienView* view = m_gameAlienView.Get()) {
        view->SetTurnUltimateProgress(0.f, model.Mana, true);
        view->PauseUltimateAvailableAnimation();
    }
    if (const shell::SoundKeyList* sound = UltimateSound(model.AlienType)) board::PlayBoardSound(*sound, true);
}

void GameAlienController::ResurrectAlien() {
    GameAlienModel& model = m_gameAlienModel;
    GameAlienView* view = m_gameAlienView.Get();
    if (view != nullptr) view->PlayStunAnimation(false);
    // Set before the view check, so the creature revives in the model even with nothing to show
    // it.
    model.Alive = true;
    model.CurrentEnergy = model.TotalEnergy;
    if (view == nullptr) return;
    // Magic is not reset by resurrection, so a bar that was full lights up again.
    if (model.CurrentMagic >= model.Mana) view->PlayUltimateAvailableAnimation();
    view->SetAlienImageScale(model.Size);
    // The death shrank the bars away; a creature back in the fight shows them again.
    if (engine::GameObject* bars = view->m_healthBarsParent.Get()) bars->SetLocalScale({1.f, 1.f, 1.f});
    view->SetEnergy(model.CurrentEnergy, model.TotalEnergy);
    view->PlayIdleAnimation();
}

void GameAlienController::Attack() {
    // Dead creatures ignore the request, so an attack cannot replace their death animation.
    if (GameAlienView* view = m_gameAlienView.Get(); view != nullptr && IsAlive()) view->PlayAttackAnimation();
}

void GameAlienController::PlayHitUltiAnimation() {
    if (GameAlienView* view = m_gameAlienView.Get(); view != nullptr && IsAlive()) {
        view->PlayGetHitByUltimateAnimation();
    }
}

void GameAlienController::PlayHeal(engine::GameObject& currentRect, UltimateManager* ultifx, bool focus) {
    GameAlienView* view = m_gameAlienView.Get();
    if (view == nullptr) return;
    const engine::Vector2 centre = currentRect.WorldUiRect().Center();
    // Aims 0.3 world units below the centre of the rectangle, at that object's own depth.
    const engine::Vector3 point{centre.x, centre.y - 0.3f, currentRect.Position().z};
    // The coroutine may outlast the effect, so it gets a reference that can be checked rather than
    // the raw pointer.
    engine::Ref<UltimateManager> effect = ultifx != nullptr ? engine::Ref<UltimateManager>(*ultifx) : nullptr;
    view->StartCoroutine(focus ? view->PlayFocusHealAnimation(point, std::move(effect))
                               : view->PlayHealAnimation(point, std::move(effect)));
}

void GameAlienController::PlayHealVFX(engine::GameObject& currentRect, UltimateManager* ultifx) {
    PlayHeal(currentRect, ultifx, false);
}

void GameAlienController::PlayFocusHealVFX(engine::GameObject& currentRect, UltimateManager* ultifx) {
    PlayHeal(currentRect, ultifx, true);
}

void GameAlienController::Select() {
    // The observer is told before the view changes; Deselect keeps the same order and reports null
    // for no focus.
    if (OnSelectDeselectFocusedAlien) OnSelectDeselectFocusedAlien(this);
    if (GameAlienView* view = m_gameAlienView.Get()) view->Select(true);
}

void GameAlienController::Deselect() {
    if (OnSelectDeselectFocusedAlien) OnSelectDeselectFocusedAlien(nullptr);
    if (GameAlienView* view = m_gameAlienView.Get()) view->Select(false);
}

void GameAlienController::PreSelect(std::function<void(GameAlienController&)> onDie) {
    if (GameAlienView* view = m_gameAlienView.Get()) view->PreSelect();
    // SubstractEnergy calls this on death. A later call replaces the earlier handler, and an empty
    // one means no call.
    OnDiePredeselect = std::move(onDie);
}

void GameAlienController::PreDeselect() {
    if (GameAlienView* view = m_gameAlienView.Get()) view->PreDeselect();
}

void GameAlienController::PreDeselectCurrentFocus() {
    if (GameAlienView* view = m_gameAlienView.Get()) view->PreDeselectCurrentFocus();
}

void GameAlienController::ChargeAttack(bool enemy) {
    if (GameAlienView* view = m_gameAlienView.Get()) view->GlowAbsorbedOrbs(enemy);
}

void GameAlienController::ShowCollectedOrbs(bool showBase, bool showNums) {
    // Hiding the base ends the count, so the next orb collected shows as 1.
    if (!showBase) m_collectedOrbs = 0;
    if (GameAlienView* view = m_gameAlienView.Get()) view->ShowCollectedOrbs(showBase, showNums);
}

void GameAlienController::SetCollectedOrbsAmount() {
    // Each call stands for one more orb; the total is kept here and the view only displays it.
    ++m_collectedOrbs;
    if (GameAlienView* view = m_gameAlienView.Get()) view->SetCollectedOrbsAmount(m_collectedOrbs);
}

void GameAlienController::ActivateCooldown(bool isActive) {
    if (GameAlienView* view = m_gameAlienView.Get()) {
        // Shows the cooldown stored in the model, so RefreshCooldown has to run first for a new
        // value to appear.
        view->ActivateCooldown(isActive, m_gameAlienModel.PVECurrentCooldown);
    }
}

void GameAlienController::RefreshCooldown(std::int32_t cooldown) {
    m_gameAlienModel.PVECurrentCooldown = cooldown;
    if (GameAlienView* view = m_gameAlienView.Get()) view->SetCoolDown(cooldown);
}

void GameAlienController::SyncEndTurn() {
    if (GameAlienView* view = m_gameAlienView.Get()) view->SyncronizeEndTurn();
}

void GameAlienController::Victory() {
    if (GameAlienView* view = m_gameAlienView.Get()) view->PlayVictoryAnimation();
}

void GameAlienController::PlayIdleAnimation() {
    if (GameAlienView* view = m_gameAlienView.Get()) view->PlayIdleAnimation();
}

void GameAlienController::PauseAnimation() {
    // Pauses just the ultimate-ready animation; the creature's other animations go on.
    if (GameAlienView* view = m_gameAlienView.Get()) view->PauseUltimateAvailableAnimation();
}

void GameAlienController::SetAlienScale(engine::GameObject& parent, std::int32_t squadSize, std::int32_t alienNum) {
    if (GameAlienView* view = m_gameAlienView.Get()) view->SetAlienContainerScale(parent, squadSize, alienNum);
}

engine::Vector3 GameAlienController::GetCollectAndShootPoint() const {
    const GameAlienView* view = m_gameAlienView.Get();
    // Without a view the object's own position serves, so shots and orbs still have an end point.
    return view != nullptr ? view->GetCollectAndShootPoint() : GetGameObject().Position();
}

engine::Vector3 GameAlienController::GetAlienPosition() const {
    const GameAlienView* view = m_gameAlienView.Get();
    return view != nullptr ? view->GetAlienPosition() : GetGameObject().Position();
}

engine::Vector3 GameAlienController::GetAlienLocalPosition() const {
    const GameAlienView* view = m_gameAlienView.Get();
    // Falls back to zero here, not to the object's position as the world-space getters do.
    return view != nullptr ? view->GetAlienLocalPosition() : engine::Vector3{};
}

engine::EventToken GameAlienController::AddAlienDieListener(std::function<void()> handler) {
    // Wraps the handler to drop the creature argument. The returned token is the means of removing
    // it again, since the wrapper cannot be matched to the original.
    return OnAlienDie.Add([handler = std::move(handler)](GameAlienController&) { handler(); });
}

void GameAlienController::RemoveAlienDieListener(engine::EventToken token) { OnAlienDie.Remove(token); }

void GameAlienController::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_gameAlienView);
    fields.Reference(m_inGameTextManager);
    fields.Reference(m_ultimateParent);
    fields.Reference(m_ultimateManager);
    fields.Reference(ButtonEvents);
    fields.Reference(EnergyButtonEvents);
}

}  // namespace battle
