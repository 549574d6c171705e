#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "board/rules/Vector2Integer.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Tween.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace board {

// The orb's sprite and its timed movements. Every movement re-attaches the orb
// to the target anchor keeping its place on screen, then slides its local
// position to zero. The movement routines are started by the orb's controller
// on its own scheduler; only the landing bounce runs on this component's, so
// stopping the bounce never ends a movement and the other way round.
class OrbView : public shell::BaseComponent {
public:
    using Callback = std::function<void()>;
    using InvalidMoveCallback = std::function<void(std::vector<Vector2Integer>)>;

    void SetSpriteType(std::shared_ptr<engine::Sprite> sprite);

    // Durations in seconds. `to` is the anchor of the target cell; with none
    // the routine ends at once.
    engine::Routine SwapMove(engine::Ref<engine::GameObject> to, float swapTime, Callback callback);
    // The tween always lasts `speed`; with `shortAnimation` the callback's wait
    // starts at half of it. No curve: linear.
    engine::Routine Move(engine::Ref<engine::GameObject> to, float speed, std::optional<engine::AnimationCurve> curve,
                         Callback callback, float callbackWait, bool shortAnimation);
    // No curve: circular ease-out. The callback gets `info` back.
    engine::Routine InvalidMove(engine::Ref<engine::GameObject> to, float speed,
                                std::optional<engine::AnimationCurve> curve, std::vector<Vector2Integer> info,
                                InvalidMoveCallback callback, float callbackWait);
    // The callback is not held back by the bounce.
    engine::Routine FallOrbMove(engine::Ref<engine::GameObject> to, float moveTime, float bounceTime,
                                engine::AnimationCurve fallCurve, engine::AnimationCurve bounceCurve, Callback callback,
                                bool shouldBounce);
    // Local y follows the curve over normalised time 0..1, then rests at zero.
    engine::Routine Bounce(float bounceTime, engine::AnimationCurve bounceCurve);

    // The hint pulse: from (max, max, 0) to min on all axes and back, without end.
    engine::Tween StartSuggestAnimation();
    // Scale 1 at once; every tween on the orb is killed without completing.
    void StopAnimations();

    engine::SpriteRenderer* Sprite() const { return m_sprite.Get(); }

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<OrbView>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void FindSprite();
    // Re-attaches keeping the world position and starts the slide to zero.
    engine::Tween SlideInto(engine::GameObject& to, float duration);

    engine::Ref<engine::SpriteRenderer> m_sprite;
};

}  // namespace board
