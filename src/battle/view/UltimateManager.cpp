/*
 * Picks, instantiates and replays the effect of a creature's ultimate. InstantiateForAlien loads
 * the creature's own template, or the generic one named by FillDefaultUltimateFX, and hands back
 * an inactive instance. ExplodeUltimate activates and places that instance, then starts up to
 * three watches: on the particles, on the animation and on a fixed time. The first watch to end
 * calls Hide, which deactivates the object instead of destroying it, so it is ready for the next
 * use. With no watch flag set, the effect stays active until other code hides it.
 */
#include "battle/view/UltimateManager.h"

#include "battle/rules/GameAlienModel.h"
#include "data/CommonData.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "logging/Logger.h"

namespace battle {

std::string UltimateManager::FillDefaultUltimateFX(UltimateType type, board::ElementType element) {
    const std::string generic = std::string(k_folder) + "Generic";
    switch (type) {
    case UltimateType::AreaAttack:
    case UltimateType::SingleAttack: {
        const auto& words = data::CommonData::StringAsElementType();
        const auto word = words.find(element);
        // The empty answer tells InstantiateForAlien that there is no second path to load.
        if (word == words.end()) return {};
        // The word for Shadow is "Dark", so its SingleAttack gives
        // "Ultimates/GenericDarkFocusUltimate1".
        return generic + word->second + (type == UltimateType::AreaAttack ? "AreaUltimate1" : "FocusUltimate1");
    }
    case UltimateType::AreaHeal: return generic + "HealAreaUltimate1";
    case UltimateType::SingleHeal: return generic + "HealFocusUltimate1";
    }
    return {};
}

UltimateManager* UltimateManager::InstantiateForAlien(const GameAlienModel& model, engine::GameObject* parent) {
    if (model.UltimatePower <= 0) return nullptr;
    // A parent supplies the engine it lives in; only a root instance depends on there being a
    // current engine.
    engine::Engine* engine = parent != nullptr ? &parent->GetEngine() : engine::Engine::Current();
    if (engine == nullptr) return nullptr;
    engine::ResourceRegistry& resources = engine->Resources();
    auto effectTemplate = resources.Load<engine::ObjectTemplate>(std::string(k_folder) + model.UltiFx);
    if (!effectTemplate) {
        const std::string fallback = FillDefaultUltimateFX(model.UltimateType, model.AlienType);
        if (!fallback.empty()) effectTemplate = resources.Load<engine::ObjectTemplate>(fallback);
    }
    if (!effectTemplate) {
        logging::Logger::Instance().Warning("UltimateManager: no ultimate effect for " + model.Name + " (" +
                                            std::string(k_folder) + model.UltiFx + " and no generic one)");
        return nullptr;
    }
    engine::GameObject& object = engine->Instantiate(*effectTemplate, parent);
    auto* manager = object.GetComponent<UltimateManager>();
    if (manager == nullptr) {
        logging::Logger::Instance().Error("UltimateManager: the effect " + effectTemplate->Name() +
                                          " carries no UltimateManager");
        // Without the component the instance could be neither played nor hidden through this
        // class, so it is removed rather than left in the scene.
        engine->Destroy(&object);
        return nullptr;
    }
    object.SetActive(false);
    return manager;
}

float UltimateManager::ExplodeUltimate(engine::Vector3 position, std::vector<engine::Ref<GameAlienController>> aliens) {
    engine::GameObject& object = GetGameObject();
    object.SetActive(true);
    m_aliens = std::move(aliens);
    object.SetPosition(position);
    if (engine::ParticleSystem* particles = m_particleSystem.Get()) {
        particles->Play(m_playParticles);
        // A watch needs both its flag and the thing it observes: with no particle system,
        // m_destroyEndParticles starts nothing, and the same holds for the animator below.
        if (m_destroyEndParticles) StartCoroutine(WatchParticles());
    }
    if (engine::Animator* animator = m_animator.Get()) {
        if (m_destroyEndAnimation) StartCoroutine(WatchAnimation());
        animator->GetGameObject().SetActive(true);
    }
    if (m_destroyEndCustomTime) StartCoroutine(WatchCustomTime());
    // Answered at once, while the watches run on; the caller has to let these seconds pass itself.
    return m_timeToApplyDamage;
}

engine::Routine UltimateManager::WatchParticles() {
    while (true) {
        // Waiting comes before the first check, so a system that was only just told to play is not
        // judged before the frame ends. A system that has gone ends the watch as well.
        co_await engine::WaitForEndOfFrame{};
        const engine::ParticleSystem* particles = m_particleSystem.Get();
        if (particles == nullptr || !particles->IsEmitting()) break;
    }
    Hide();
}

engine::Routine UltimateManager::WatchAnimation() {
    // The pointer is used only before the wait, so it needs no second lookup afterwards.
    const engine::Animator* animator = m_animator.Get();
    const float length = animator != nullptr ? animator->CurrentStateInfo().length : 0.f;
    co_await engine::WaitForSeconds{length};
    Hide();
}

// Runs independently of the other two watches, so a shorter time cuts them off: 1.5 seconds
// against an animation of 2 hides the effect at 1.5.
engine::Routine UltimateManager::WatchCustomTime() {
    co_await engine::WaitForSeconds{m_customTime};
    Hide();
}

// Hiding also stops the other watches: the next use starts its own.
void UltimateManager::Hide() { GetGameObject().SetActive(false); }

std::unique_ptr<engine::Component> UltimateManager::Clone() const {
    auto copy = std::make_unique<UltimateManager>(*this);
    // The targets belong to the use under way in the original; the copy gets its own from its
    // first ExplodeUltimate.
    copy->m_aliens.clear();
    return copy;
}

// m_aliens is left out because Clone has emptied it.
void UltimateManager::RemapReferences(const engine::CloneMap& map) {
    m_particleSystem = map.Remap(m_particleSystem);
    m_animator = map.Remap(m_animator);
}

void UltimateManager::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_particleSystem);
    fields.Reference(m_animator);
}

}  // namespace battle
