#pragma once

#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
}

namespace board {

class OrbController;

// The per-element flash played on a matched orb that no creature collects.
// It shows the element's variant at the orb for m_duration seconds, then
// deactivates itself, which frees it for its pool.
class MatchVFXComponent : public shell::BaseComponent {
public:
    // Placed at the orb, then kept there on screen under `parent`; the variant
    // shows after `delay` seconds (0: the next frame). An element without a
    // variant shows nothing and frees the effect at once.
    void Play(engine::GameObject& parent, const OrbController& orbController, float delay);
    void Stop();

    engine::GameObject* Element() const { return m_element.Get(); }

    // Seconds the variant shows.
    float m_duration = 0.3f;
    // By element number; set on the template.
    std::vector<engine::Ref<engine::GameObject>> m_elements;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<MatchVFXComponent>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine Show(float delay);

    engine::Ref<engine::GameObject> m_element;
};

}  // namespace board
