#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/rules/UltimateType.h"
#include "board/rules/ElementType.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "engine/effects/Animator.h"
#include "engine/effects/ParticleSystem.h"
#include "shell/BaseComponent.h"

namespace battle {

class GameAlienController;
struct GameAlienModel;

// A creature's ultimate effect: an instance of an effect template, made
// hidden when the creature is loaded, shown at the target by each use and
// hidden again by its watches, so the same instance plays at every ultimate.
class UltimateManager : public shell::BaseComponent {
public:
    // Tag of the scene object the effect instances hang under.
    static constexpr std::string_view k_parentTag = "UltimatesFXparent";
    static constexpr std::string_view k_folder = "Ultimates/";

    // The generic effect of an ultimate when the creature's own is missing:
    // "Ultimates/Generic" + element word + "AreaUltimate1" or "FocusUltimate1"
    // for attacks ("Dark" for Shadow), "Ultimates/GenericHealAreaUltimate1" or
    // "Ultimates/GenericHealFocusUltimate1" for heals; empty for an attack of
    // an element without a word and for any other ultimate type.
    static std::string FillDefaultUltimateFX(UltimateType type, board::ElementType element);
    // The effect instance of a creature being loaded, hidden under `parent`
    // (a root when null): from "Ultimates/" + its UltiFx, else the generic
    // one. Null when its UltimatePower is 0 or less, or neither template
    // exists.
    static UltimateManager* InstantiateForAlien(const GameAlienModel& model, engine::GameObject* parent);

    // Shows the effect at a world point with its targets (empty for none) and
    // starts the watches its flags ask for; answers m_timeToApplyDamage.
    float ExplodeUltimate(engine::Vector3 position, std::vector<engine::Ref<GameAlienController>> aliens = {});
    // The targets of the current use.
    const std::vector<engine::Ref<GameAlienController>>& GetAliens() const { return m_aliens; }

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

    // Seconds from the start of the effect to the moment its damage shows.
    float m_timeToApplyDamage = 0.f;
    // Seconds after which the effect hides itself, with m_destroyEndCustomTime.
    float m_customTime = 0.f;
    engine::Ref<engine::ParticleSystem> m_particleSystem;
    engine::Ref<engine::Animator> m_animator;
    bool m_destroyEndCustomTime = false;
    bool m_destroyEndAnimation = false;
    bool m_destroyEndParticles = false;
    // Plays the particle system's child systems with it.
    bool m_playParticles = false;
    std::vector<engine::Ref<GameAlienController>> m_aliens;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine WatchParticles();
    engine::Routine WatchAnimation();
    engine::Routine WatchCustomTime();
    void Hide();
};

}  // namespace battle
