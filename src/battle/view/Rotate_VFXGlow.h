#pragma once

#include <memory>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/tween/Tween.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace battle {

// A glow that turns once every k_turnSeconds, clockwise about the view axis,
// for as long as the component is enabled.
class Rotate_VFXGlow : public shell::BaseComponent {
public:
    static constexpr float k_turnSeconds = 40.f;

    engine::Ref<engine::GameObject> m_glow;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void OnEnable() override;
    // The turn under way stops with the loop, so enabling again never leaves
    // two turns adding up.
    void OnDisable() override { m_turn.Kill(); }
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine Turn();

    engine::Tween m_turn;
};

}  // namespace battle
