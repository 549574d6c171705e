/*
 * Plays a feed button's bounce as two chained scale tweens and starts a particle burst sized by
 * the button's scale. The first press stores the resting scale, which later presses restore before
 * squeezing.
 */
#include "collection/BTN_Feed_Script.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/tween/TweenManager.h"

namespace collection {

void BTN_Feed_Script::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_parent);
    fields.Reference(m_particleSystem01);
}

void BTN_Feed_Script::OnClick() {
    engine::GameObject* parent = m_parent.Get();
    if (parent == nullptr) return;
    // A press during the bounce starts again from rest, not from the squeezed scale.
    if (m_startScale != engine::Vector3{}) {
        parent->SetLocalScale(m_startScale);
    } else {
        m_startScale = parent->LocalScale();
    }
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    // The tween can complete after the button is gone, so the callback holds a Ref and checks it.
    const engine::Ref<engine::GameObject> held(*parent);
    tweens.Scale(*parent, parent->LocalScale() * k_pressScale, k_pressSeconds).OnComplete([held] {
        if (engine::GameObject* object = held.Get()) {
            // This undoes the 0.95 squeeze: a scale of 1 goes to 0.95, and 0.95 * 10 / 9.5 is 1
            // again. The factor must change together with k_pressScale.
            engine::TweenManager::Of(object->GetEngine())
                .Scale(*object, object->LocalScale() * (10.f / 9.5f), k_pressSeconds);
        }
    });
    if (engine::ParticleSystem* particles = m_particleSystem01.Get()) {
        const float s = parent->LocalScale().x;
        engine::ParticleSettings& settings = particles->Settings();
        settings.startSize = 0.5f * s;
        settings.startSpeed = 1.5f * s;
        settings.noiseStrength = 0.8f * s;
        settings.noiseFrequency = 3.9682f * s;
        settings.forceOverLifetime.y = s;
        settings.shapeRadius = 0.762f * s;
        particles->Play();
    }
}

}  // namespace collection
