#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace battle {
class AlienSkeletonGraphic;
}

namespace data {
struct AlienConfig;
}

namespace engine {
class GameObject;
class Image;
class Label;
class ParticleSystem;
}  // namespace engine

namespace collection {

// The evolution reveal: the old stage for k_EvolvePopupTimeToFlash seconds (a tap cuts
// the wait), a flash, then the new stage playing its attack; a tap after the flash
// closes it and runs the caller's close action.
class EvolvePopup : public shell::BaseComponent {
public:
    static constexpr int k_sortingOrder = 42;

    // Builds the (hidden) reveal under `parent`, a child of a 1080 x 1920 reference canvas.
    static EvolvePopup& Build(engine::GameObject& parent);
    // The same as a template, for a copy per use.
    static std::shared_ptr<engine::ObjectTemplate> Template();

    // `evolutionPhase`: the old stage's index in the species' stage list (from 0);
    // `level`: the creature's level before the feeding. Nothing opens (logged) when
    // the species has no stage after that one.
    void ShowPopup(const std::string& specieName, int evolutionPhase, int level, std::function<void()> closeCallback);
    void HidePopup();
    void SkipShineEffect() { m_skip = true; }

    bool Revealed() const { return m_revealed; }

    engine::Ref<engine::GameObject> m_alien;
    engine::Ref<engine::Image> m_alienImage;
    engine::Ref<engine::Label> m_alienName;
    engine::Ref<engine::ParticleSystem> m_explosionParticles, m_alienParticles;
    engine::Ref<battle::AlienSkeletonGraphic> m_skeletonAnimation;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    static EvolvePopup& Fill(engine::GameObject& root);
    void SetAlienImage(const std::string& specieName, const data::AlienConfig& alienConfig, int level);
    engine::Routine Reveal(std::string specieName, int evolutionPhase, int level);
    void BindTap(bool closes);

    std::function<void()> m_closeCallback;
    bool m_skip = false;
    bool m_revealed = false;
};

}  // namespace collection
