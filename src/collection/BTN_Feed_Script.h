#pragma once

#include "engine/Ref.h"
#include "engine/Vector.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace collection {

// The press effect of a feed button: the button bounces down and back, and a burst of
// food particles sized by the button's scale plays.
class BTN_Feed_Script : public shell::BaseComponent {
public:
    static constexpr float k_pressScale = 0.95f;
    static constexpr float k_pressSeconds = 0.1f;

    void OnClick();

    engine::Ref<engine::GameObject> m_parent;
    engine::Ref<engine::ParticleSystem> m_particleSystem01;
    // The parent's resting scale; zero until the first press.
    engine::Vector3 m_startScale{};

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace collection
