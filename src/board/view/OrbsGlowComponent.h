#pragma once

#include <memory>
#include <vector>

#include "board/view/OrbController.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace board {

// The glow on an orb whose cell goes at the end of a step: it swells the orb
// and ends when the orb goes, when it becomes a special, or when its time is
// over. A glow that ends deactivates itself, which hands it back to its pool.
class OrbsGlowComponent : public shell::BaseComponent {
public:
    // `onDeactivateOrbs` is the board's event; time and delay in seconds (a
    // delay of 0 waits one frame). On an orb that already glows the call is
    // refused and this glow is deactivated at once.
    void PlayGlow(DeactivateOrbsEvent& onDeactivateOrbs, OrbController& orbController, float time, float delay);
    bool IsPlaying() const { return m_isActive; }
    void OnOrbsDeactivated(const std::vector<OrbController*>& orbs, int movements);
    void Destroy();

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine Play(float time, float delay);
    engine::Routine WaitToStop(float time);
    void Listen(DeactivateOrbsEvent& onDeactivateOrbs);

    bool m_isActive = false;
    engine::Ref<OrbController> m_parent;
    // The event this glow listens to: one registration for the glow's whole
    // life, however often the pool hands it out again.
    const DeactivateOrbsEvent* m_listeningTo = nullptr;
};

}  // namespace board
