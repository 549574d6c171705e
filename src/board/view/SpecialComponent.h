#pragma once

#include <memory>
#include <vector>

#include "board/rules/Vector2Integer.h"
#include "board/view/OrbController.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/effects/Animator.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
}

namespace board {

// The effect hung on an orb that holds a cross special: the element's variant
// of the cross, and when it fires, its explosion animation and particles. The
// board takes it from a pool, attaches it with SetElement and fires it through
// the orb's Explode. A spent cross goes back under its pool's container,
// inactive: left on the anchor it would be the anchor's first child, where the
// orb of the cell is looked for.
class SpecialComponent : public shell::BaseComponent, public OrbSpecialEffect {
public:
    static constexpr const char* k_explodeTrigger = "Explode";
    static constexpr const char* k_resetTrigger = "Reset";

    Vector2Integer SpecialPosition() const { return m_specialPosition; }
    void SetSpecialPosition(Vector2Integer position) { m_specialPosition = position; }

    // Attaches the variant of the orb's element: with `parent` (a cross) the
    // effect's own object goes under the orb, without (a colour bomb) only the
    // variant does. An element without a variant attaches nothing.
    void SetElement(OrbController& orbController, bool parent);
    // Every sprite under `object`, inactive ones too, is drawn only inside masks.
    void SetOnlyVisibleInsideMask(engine::GameObject& object);
    // Seconds the board waits. The cross ignores the hit cells and the cell
    // height: its animation shows the reach.
    float Explode(const OrbHitMap& orbsToExplode, engine::GameObject& parent, float cellHeight) override;
    void ResetSpecial(engine::Animator& animator);
    void ScaleVFX() {}

    engine::GameObject* SelectedElement() const { return m_selectedElement.Get(); }
    engine::GameObject* ParentOrb() const { return m_parentOrb.Get(); }

    // The five variants by element number; set on the template.
    std::vector<engine::Ref<engine::GameObject>> m_elements;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

    Vector2Integer m_specialPosition;
    engine::Ref<engine::GameObject> m_selectedElement;
    engine::Ref<engine::GameObject> m_parentOrb;

private:
    engine::Routine EndExplosion(engine::Ref<engine::Animator> animator, float stateLength);

    // Where the effect lay when it was made: its pool's container.
    engine::Ref<engine::GameObject> m_poolContainer;
};

}  // namespace board
