#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "board/rules/ElementType.h"
#include "board/rules/OrbModel.h"
#include "board/rules/OrbType.h"
#include "board/rules/Vector2Integer.h"
#include "board/view/OrbView.h"
#include "board/view/Special.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Tween.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
}

namespace board {

class OrbController;
class OrbResources;

// The cells a special hits, each with its anchor.
using OrbHitMap = std::unordered_map<Vector2Integer, engine::Ref<engine::GameObject>, Vector2IntegerHash>;

// The board's `OnDeactivateOrbs`: the orbs that go in a step, and the step index.
using DeactivateOrbsEvent = engine::Event<const std::vector<OrbController*>&, int>;

// What the special effect attached to an orb does when it fires: plays its
// explosion and answers how long the board waits for it, in seconds.
class OrbSpecialEffect {
public:
    virtual float Explode(const OrbHitMap& hits, engine::GameObject& parent, float cellHeight) = 0;

protected:
    ~OrbSpecialEffect() = default;
};

// One orb on the board: its value, whether it is a special, the effect hung on
// it, and the movements it runs. Swaps, moves, invalid moves and falls run on
// this component's scheduler, the landing bounce on the view's.
class OrbController : public shell::BaseComponent {
public:
    using Callback = std::function<void()>;
    using InvalidMoveCallback = OrbView::InvalidMoveCallback;

    ElementType GetElementType() const { return m_orbModel.elementType; }
    OrbType GetOrbType() const { return m_orbModel.orbType; }
    OrbView* View() const { return m_orbView.Get(); }

    // `resources` is not read.
    void SetType(ElementType elementType, std::shared_ptr<engine::Sprite> sprite, const OrbResources* resources,
                 OrbType orbType);
    // Any value beyond the special types leaves the marker as it was.
    void SetSpecial(OrbType orbType);
    // Handed to the next fall, then cleared.
    void SetCallback(Callback callback) { m_callback = std::move(callback); }

    // Speeds are durations in seconds.
    void StartSwapMove(engine::Ref<engine::GameObject> to, float speed, Callback callback);
    void StartMove(engine::Ref<engine::GameObject> to, float speed, bool shortAnimation);
    void StartMove(engine::Ref<engine::GameObject> to, float speed, Callback callback, float callbackWait,
                   bool shortAnimation);
    void StartInvalidMove(engine::Ref<engine::GameObject> to, float speed, std::vector<Vector2Integer> info,
                          InvalidMoveCallback callback, float callbackWait);
    // Falls into the orb's current parent, bouncing on landing when `shortAnimation` is set.
    void StartFallMove(float fallTime, float bounceTime, engine::AnimationCurve moveEaseType,
                       engine::AnimationCurve bounceEaseType, bool shortAnimation);

    // Fires the attached effect and detaches it; 0 seconds without one.
    float Explode(const OrbHitMap& hits, engine::GameObject& parent, float cellHeight);
    // The effect must be a component that implements OrbSpecialEffect; none clears it.
    void SetSpecialComponent(engine::Ref<engine::Component> effect) { m_specialComponent = std::move(effect); }
    engine::Component* SpecialComponent() const { return m_specialComponent.Get(); }

    engine::Tween StartSuggestAnimation();
    void StopAnimations();

    bool IsSpecialCross() const { return dynamic_cast<const CrossSpecial*>(m_special) != nullptr; }
    bool IsColorBomb() const { return dynamic_cast<const ColorBombSpecial*>(m_special) != nullptr; }
    // The special the orb carries on the view side, none for a plain orb.
    const board::Special* Special() const { return m_special; }
    // Raised by every SetType: an effect that outlives its explosion compares
    // it to tell whether the board has since brought the orb back as another.
    int UseCount() const { return m_useCount; }

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<OrbController>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    OrbView* EnsureView();

    engine::Ref<OrbView> m_orbView;
    // A plain Fire orb until the board types it (no reset at start: an orb is
    // typed in the frame it is made, before its first frame).
    OrbModel m_orbModel;
    const board::Special* m_special = nullptr;
    engine::Ref<engine::Component> m_specialComponent;
    Callback m_callback;
    int m_useCount = 0;
};

}  // namespace board
