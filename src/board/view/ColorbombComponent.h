#pragma once

#include <memory>
#include <vector>

#include "board/view/ColorbombTrail.h"
#include "board/view/SpecialComponent.h"
#include "engine/ObjectTemplate.h"

namespace board {

// The colour-bomb form of the special effect: only its variant hangs on the
// orb, and when it fires, a trail shoots from the bomb to every cell it hits
// and comes back. The effect's object stays where the board put it; it is
// destroyed when the trails end after the bomb's own end, and otherwise stays
// hidden, never handed back to its pool.
class ColorbombComponent : public SpecialComponent {
public:
    float Explode(const OrbHitMap& orbsToExplode, engine::GameObject& parent, float cellHeight) override;

    const std::vector<engine::Ref<ColorbombTrail>>& Trails() const { return m_trails; }
    engine::Animator* CurrentAnimator() const { return m_currentAnimator.Get(); }

    // Set on the template.
    std::shared_ptr<const engine::ObjectTemplate> m_colorbombTrail;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine WaitEndExplosion();
    engine::Routine WaitTrails();

    engine::Ref<engine::Animator> m_currentAnimator;
    std::vector<engine::Ref<ColorbombTrail>> m_trails;
    bool m_readyToDestroy = false;
    // The orb's use count when the bomb fired. The board brings the orb back
    // as a refill of the same step; once it has, the orb is no longer the
    // bomb's to switch off.
    int m_orbUseAtExplosion = 0;
};

}  // namespace board
