/*
 * Builds the evolution popup and runs its reveal as a coroutine. Build and Template both go
 * through Fill, so a live popup and a templated copy get the same children. ShowPopup checks the
 * stage, clears the flags and starts Reveal, which draws the old stage, waits frame by frame and
 * then draws the new one. One tap target serves both phases: BindTap first lets a tap set m_skip,
 * and after the reveal lets it call HidePopup.
 */
#include "collection/EvolvePopup.h"

#include <exception>
#include <memory>

#include "battle/view/AlienGenerator.h"
#include "battle/view/AlienSkeletonGraphic.h"
#include "data/GameTables.h"
#include "data/PropsData.h"
#include "data/Specie.h"
#include "economy/PopupParts.h"
#include "engine/Engine.h"
#include "engine/FrameClock.h"
#include "engine/GameObject.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"
#include "shell/LocKit.h"
#include "shell/UiParts.h"
#include "shell/widgets/ButtonEvents.h"

namespace collection {
namespace {

using economy::PopupParts;

std::shared_ptr<const data::Specie> FindSpecie(const std::string& name) {
    return data::PropsData::Instance().Tables()->Catalogue.GetSpecie(name);
}

// The burst neither loops nor plays on awake, because Reveal decides when each one starts.
engine::ParticleSystem& Burst(engine::GameObject& parent, const char* name) {
    engine::ParticleSettings settings;
    settings.duration = 0.8f;
    settings.loop = false;
    settings.playOnAwake = false;
    return shell::UiParts::Child(parent, name, {0.f, 0.f}, {600.f, 600.f}).AddComponent<engine::ParticleSystem>(settings);
}

}  // namespace

void EvolvePopup::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_alien);
    fields.Reference(m_alienImage);
    fields.Reference(m_explosionParticles);
    fields.Reference(m_alienParticles);
    fields.Reference(m_skeletonAnimation);
}

EvolvePopup& EvolvePopup::Build(engine::GameObject& parent) {
    EvolvePopup& popup = Fill(PopupParts::Overlay(parent, "EvolvePopup", k_sortingOrder));
    popup.GetGameObject().SetActive(false);
    return popup;
}

std::shared_ptr<engine::ObjectTemplate> EvolvePopup::Template() {
    return std::make_shared<engine::ObjectTemplate>("EvolvePopup", [](engine::GameObject& root) {
        Fill(PopupParts::MakeOverlay(root, k_sortingOrder));
    });
}

EvolvePopup& EvolvePopup::Fill(engine::GameObject& root) {
    // The whole shade is the tap target.
    root.AddComponent<shell::ButtonEvents>();
    EvolvePopup& popup = root.AddComponent<EvolvePopup>();
    engine::GameObject& alien = shell::UiParts::Child(root, "CNT_Alien", {0.f, 80.f}, {700.f, 800.f});
    popup.m_explosionParticles = Burst(alien, "VFX_Explosion");
    popup.m_alienParticles = Burst(alien, "VFX_Alien");
    engine::Image& image = PopupParts::Icon(alien, "IMG_Alien", {0.f, 40.f}, {560.f, 560.f});
    popup.m_alienImage = image;
    popup.m_alienName = PopupParts::Text(alien, "TXT_AlienName", {0.f, -340.f}, {700.f, 110.f}, 72.f);
    // The creature stays hidden until Reveal has drawn the old stage on it.
    alien.SetActive(false);
    popup.m_alien = alien;
    return popup;
}

void EvolvePopup::BindTap(bool closes) {
    shell::ButtonEvents* tap = GetGameObject().GetComponentInChildren<shell::ButtonEvents>(true);
    if (tap == nullptr) return;
    const engine::Ref<EvolvePopup> self(*this);
    // Each showing starts with a clean listener list. Without this, the closing listener of an
    // earlier showing would hide the popup on the tap meant to cut the wait. The closing listener
    // is added beside the skipping one, which has no further effect once the wait is over.
    if (!closes) tap->onClick.RemoveAllListeners();
    tap->onClick.AddListener([self, closes] {
        if (EvolvePopup* popup = self.Get()) closes ? popup->HidePopup() : popup->SkipShineEffect();
    });
}

void EvolvePopup::ShowPopup(const std::string& specieName, int evolutionPhase, int level,
                            std::function<void()> closeCallback) {
    BindTap(false);
    const std::shared_ptr<const data::Specie> specie = FindSpecie(specieName);
    // Reveal reads the stage at evolutionPhase and the one after it, so both must exist. With 3
    // stages, phases 0 and 1 pass and phase 2 is refused. On a refusal closeCallback is neither
    // stored nor run.
    if (!specie || evolutionPhase < 0 || static_cast<std::size_t>(evolutionPhase) + 1 >= specie->Evolutions.size()) {
        logging::Logger::Instance().Error("EvolvePopup: " + specieName + " has no stage after " +
                                          std::to_string(evolutionPhase));
        return;
    }
    m_closeCallback = std::move(closeCallback);
    GetGameObject().SetActive(true);
    // Cleared before Reveal starts, since an m_skip left over from the last showing would cut the
    // new wait at once.
    m_skip = false;
    m_revealed = false;
    StartCoroutine(Reveal(specieName, evolutionPhase, level), "Reveal");
}

void EvolvePopup::SetAlienImage(const std::string& specieName, const data::AlienConfig& alienConfig, int level) {
    engine::Image* image = m_alienImage.Get();
    if (image != nullptr) image->SetSprite(PopupParts::SpriteNamed("Pose_" + alienConfig.Name));
    // Reveal calls this method twice, so the old stage's skeleton has to go before the new one is
    // made, or both would be on screen together.
    if (battle::AlienSkeletonGraphic* old = m_skeletonAnimation.Get()) GetEngine().Destroy(&old->GetGameObject());
    m_skeletonAnimation.Reset();
    battle::AlienSkeletonGraphic* skeleton = nullptr;
    if (image != nullptr) {
        // The skeleton is made with the image's object, so a popup without an image gets no
        // skeleton either.
        skeleton = battle::AlienGenerator::InstantiateSkeletonGraphicIfExists(alienConfig.AlienType, specieName, level,
                                                                             image->GetGameObject());
    }
    if (skeleton != nullptr) {
        skeleton->SetOffset(alienConfig, level);
        m_skeletonAnimation = *skeleton;
    }
    // The still picture only stands in for a missing skeleton.
    if (image != nullptr) image->SetColor(skeleton == nullptr ? engine::Color{1.f, 1.f, 1.f, 1.f}
                                                              : engine::Color{1.f, 1.f, 1.f, 0.f});
    if (engine::Label* name = m_alienName.Get()) name->SetText(shell::LocKit::Instance().Get(alienConfig.AlienNameId));
}

// The name is taken by value because the coroutine runs on after ShowPopup has returned, when a
// reference to the caller's string could be dangling.
engine::Routine EvolvePopup::Reveal(std::string specieName, int evolutionPhase, int level) {
    const std::shared_ptr<const data::Specie> specie = FindSpecie(specieName);
    if (!specie) co_return;
    // For phase 0 these are stages 0 and 1; ShowPopup has already checked the range.
    const data::AlienConfig oldStage = specie->Evolutions[static_cast<std::size_t>(evolutionPhase)];
    const data::AlienConfig newStage = specie->Evolutions[static_cast<std::size_t>(evolutionPhase) + 1];
    SetAlienImage(specieName, oldStage, level);
    if (engine::GameObject* alien = m_alien.Get()) alien->SetActive(true);

    const data::GameParameters& gameplay = data::PropsData::Instance().Tables()->Gameplay;
    float timer = gameplay.Has("k_EvolvePopupTimeToFlash") ? gameplay.GetFloat("k_EvolvePopupTimeToFlash") : 0.f;
    // A timer of 0 still enters the loop, so a missing parameter gives a wait of at least one
    // frame. A tap sets the timer to 0, and the next frame's delta time then takes it below 0 and
    // ends the loop.
    while (timer >= 0.f) {
        if (m_skip) timer = 0.f;
        co_await engine::NextFrame{};
        timer -= GetEngine().Clock().DeltaTime();
    }
    // A skipped wait goes without the explosion, but the new stage, its own particles and its
    // attack follow all the same.
    if (!m_skip) {
        if (engine::ParticleSystem* explosion = m_explosionParticles.Get()) explosion->Play();
    }
    // The level passed in is the one before the feeding, so the new stage is drawn for the next
    // one: 4 becomes 5.
    SetAlienImage(specieName, newStage, level + 1);
    if (engine::ParticleSystem* particles = m_alienParticles.Get()) particles->Play();
    if (battle::AlienSkeletonGraphic* skeleton = m_skeletonAnimation.Get()) skeleton->PlayAnimation("ATTACK");
    m_revealed = true;
    // Bound last, so that a tap can close the popup only once the new stage is on show.
    BindTap(true);
}

void EvolvePopup::HidePopup() {
    if (m_closeCallback) {
        // The callback is moved out and the member cleared before the call, so a HidePopup made
        // from inside it, or a second tap, does not run it again.
        const std::function<void()> onClose = std::move(m_closeCallback);
        m_closeCallback = {};
        onClose();
    }
    GetGameObject().SetActive(false);
}

}  // namespace collection
