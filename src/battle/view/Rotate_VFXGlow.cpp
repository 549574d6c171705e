/*
 * Keeps a glow turning by starting a new linear full-turn tween each time the previous one's
 * duration has passed, from OnEnable on.
 */
#include "battle/view/Rotate_VFXGlow.h"

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"

namespace battle {

std::unique_ptr<engine::Component> Rotate_VFXGlow::Clone() const {
    auto copy = std::make_unique<Rotate_VFXGlow>(*this);
    // With the original's tween handle, disabling the copy would kill the original's turn.
    copy->m_turn = {};
    return copy;
}

void Rotate_VFXGlow::OnEnable() { StartCoroutine(Turn(), "Turn"); }

engine::Routine Rotate_VFXGlow::Turn() {
    while (true) {
        if (engine::GameObject* glow = m_glow.Get()) {
            // The target is relative to the present angle: from 30 it is -330, the same direction,
            // so FastBeyond360 is needed to make the full turn.
            m_turn = engine::TweenManager::Of(GetEngine())
                         .LocalRotate(*glow, glow->LocalEulerAngles() + engine::Vector3{0.f, 0.f, -360.f},
                                      k_turnSeconds, engine::RotateMode::FastBeyond360)
                         .SetEase(engine::Ease::Linear);
        }
        co_await engine::WaitForSeconds{k_turnSeconds};
    }
}

void Rotate_VFXGlow::RemapReferences(const engine::CloneMap& map) { m_glow = map.Remap(m_glow); }

void Rotate_VFXGlow::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_glow);
}

}  // namespace battle
