#pragma once

#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace battle {

class UltimateManager;

// Light rays falling one after another on an ultimate effect, and the
// targets flinching three times from the moment its damage shows. Restarts
// each time the effect object is shown.
class LightUltimate : public shell::BaseComponent {
public:
    // Seconds a ray stays visible.
    static constexpr float k_rayShowSeconds = 1.5f;

    std::vector<engine::Ref<engine::GameObject>> m_rays;
    float m_timeBetweenRays = 0.25f;  // seconds
    // Each ray is lifted by a draw between these, in world units.
    float minYOffset = 0.f;
    float maxYOffset = 0.01f;
    engine::Ref<UltimateManager> m_manager;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void OnEnable() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine ShowRays();
    engine::Routine HideRayLater(engine::Ref<engine::GameObject> ray);
    engine::Routine HitTargets();
};

}  // namespace battle
