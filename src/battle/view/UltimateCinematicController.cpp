/*
 * Shows and times the card played before an ultimate. InstantiateAliens has to run first, as it
 * fills m_aliens with one inactive image per name, which Show then looks up by the same name. Show
 * dresses the card for one side, starts the animator and leaves HideAnim to fire the exit once
 * intro and hold have passed. The object stays active until Hide is called, which also deactivates
 * the images so that the next Show does not add its picture to an earlier one.
 */
#include "battle/view/UltimateCinematicController.h"

#include "battle/rules/CombatSnapshot.h"
#include "battle/view/AlienGenerator.h"
#include "battle/view/BattleViewValues.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"

namespace battle {
namespace {

constexpr std::string_view k_reader = "UltimateCinematicController";

}  // namespace

void UltimateCinematicController::InstantiateAliens(const std::vector<AlienSnapshot>& aliens) {
    // Cleared before the container check, so without a container no name from an earlier call
    // stays in the map.
    m_aliens.clear();
    engine::GameObject* container = m_aliensContainer.Get();
    if (container == nullptr) return;
    for (engine::GameObject* image : container->Children()) GetEngine().Destroy(image);
    for (const AlienSnapshot& entry : aliens) {
        const GameAlienModel& model = entry.alienModel;
        // Entries of the same name share the first image that could be made. A name whose asset
        // was absent is not in the map, so a later entry of that name is tried again.
        if (model.UltimatePower == 0 || m_aliens.contains(model.Name)) continue;
        const auto image =
            AlienGenerator::GetSkeletonGraphicIfExistsForUltimate(model.AlienType, model.SpecieName, model.Level);
        if (!image) continue;
        engine::GameObject& object = GetEngine().Instantiate(*image, container);
        object.SetActive(false);
        m_aliens.emplace(model.Name, engine::Ref<engine::GameObject>(object));
    }
}

float UltimateCinematicController::Show(std::string_view alienName, bool isAlly) {
    const float intro = GameplayValue(k_reader, "k_ultimateIntroAnimationTime", 0.f);
    const float hold = GameplayValue(k_reader, "k_ultimateCinematicTime", 0.f);
    const float exit = GameplayValue(k_reader, "k_ultimateExitAnimationTime", 0.f);

    // A creature without an image still gets the card, its animation and its full timing; only the
    // picture is absent.
    if (const auto found = m_aliens.find(alienName); found != m_aliens.end()) {
        if (engine::GameObject* image = found->second.Get()) image->SetActive(true);
    }
    if (engine::GameObject* container = m_container.Get()) {
        container->SetLocalScale({isAlly ? 1.f : -1.f, 1.f, 1.f});
    }
    if (engine::Image* background = m_background.Get()) background->SetMaterial(isAlly ? m_allyBottom : m_enemyBottom);
    if (engine::Image* top = m_top.Get()) top->SetMaterial(isAlly ? m_allyTop : m_enemyTop);
    GetGameObject().SetActive(true);
    if (engine::Animator* animator = m_animator.Get()) {
        if (intro != 0.f) {
            // The speed is the inverse of the wanted seconds, so a clip one second long lasts
            // exactly the intro: 0.5 gives speed 2. An intro of 0 cannot be divided by, so the
            // idle state is entered directly.
            animator->SetSpeed(1.f / intro);
        } else {
            animator->Play(k_idleState);
        }
    }
    // With an intro of 0.5, a hold of 2 and an exit of 0.5, the exit fires at 2.5 seconds and Show
    // answers 3.
    StartCoroutine(HideAnim(hold + intro, exit), "HideAnim");
    return hold + intro + exit;
}

engine::Routine UltimateCinematicController::HideAnim(float holdSeconds, float exitSeconds) {
    co_await engine::WaitForSeconds{holdSeconds};
    // Looked up only after the wait, as the animator may have been destroyed during it.
    if (engine::Animator* animator = m_animator.Get()) {
        animator->SetTrigger(k_exitTrigger);
        animator->SetSpeed(exitSeconds != 0.f ? 1.f / exitSeconds : 0.f);
    }
}

void UltimateCinematicController::Hide() {
    GetGameObject().SetActive(false);
    for (const auto& [name, image] : m_aliens) {
        if (engine::GameObject* object = image.Get()) object->SetActive(false);
    }
}

std::unique_ptr<engine::Component> UltimateCinematicController::Clone() const {
    return std::make_unique<UltimateCinematicController>(*this);
}

void UltimateCinematicController::RemapReferences(const engine::CloneMap& map) {
    m_container = map.Remap(m_container);
    m_aliensContainer = map.Remap(m_aliensContainer);
    m_background = map.Remap(m_background);
    m_top = map.Remap(m_top);
    m_animator = map.Remap(m_animator);
    // Only the references change; the keys are creature names and stay valid in the copy.
    for (auto& [name, image] : m_aliens) image = map.Remap(image);
}

void UltimateCinematicController::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_container);
    fields.Reference(m_aliensContainer);
    fields.Reference(m_background);
    fields.Reference(m_top);
    fields.Reference(m_animator);
    fields.Reference(m_allyBottom);
    fields.Reference(m_enemyBottom);
    fields.Reference(m_allyTop);
    fields.Reference(m_enemyTop);
    fields.Dictionary(m_aliens);
}

}  // namespace battle
