/*
 * Shows the orb's sprite and moves the orb between cells with tweens, timed by coroutines. A
 * movement changes the hierarchy at once through SlideInto and lets the picture catch up, while
 * the routine waits by the clock, not on the tween, before it calls back. The swap, move and fall
 * routines first stop the landing bounce, because bounce and slide both write the orb's local
 * position. The hint pulse works on the scale instead and runs until StopAnimations kills it.
 */
#include "board/view/OrbView.h"

#include <string_view>

#include "board/view/BoardViewSupport.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"
#include "logging/Logger.h"
#include "shell/SoundsDictionary.h"

namespace board {
namespace {

float GameplayValue(std::string_view name, float fallback) { return board::GameplayValue("OrbView", name, fallback); }

}  // namespace

void OrbView::Awake() { FindSprite(); }

void OrbView::FindSprite() {
    // A renderer that is already set is kept; the search takes in inactive children too.
    if (!m_sprite) m_sprite = GetGameObject().GetComponentInChildren<engine::SpriteRenderer>(true);
}

void OrbView::SetSpriteType(std::shared_ptr<engine::Sprite> sprite) {
    // Searching again covers a call that comes before Awake, or a renderer added since.
    FindSprite();
    if (!m_sprite) {
        logging::Logger::Instance().Warning("OrbView: no sprite renderer on " + GetGameObject().Path());
        return;
    }
    m_sprite->SetSprite(std::move(sprite));
}

engine::Tween OrbView::SlideInto(engine::GameObject& to, float duration) {
    engine::GameObject& orb = GetGameObject();
    // The order matters: re-attaching turns the distance to the new anchor into the local
    // position, which the tween then closes. An orb 2 units above its target gets local y 2 and
    // slides to 0.
    orb.SetParent(&to, true);
    return engine::TweenManager::Of(GetEngine()).LocalMove(orb, engine::Vector3{0.f, 0.f, 0.f}, duration);
}

engine::Routine OrbView::SwapMove(engine::Ref<engine::GameObject> to, float swapTime, Callback callback) {
    // Ends a bounce still running on this component. The movement itself survives because the
    // controller's scheduler runs it; started on this component, it would stop itself here.
    StopAllCoroutines();
    if (!to) co_return;
    SlideInto(*to, swapTime).SetEase(engine::Ease::Linear);
    co_await engine::WaitForSeconds{swapTime};
    if (!callback) co_return;
    // Comes on top of the swap: with a swapTime of 0.2 and a configured wait of 0.1, the callback
    // runs after about 0.3 seconds.
    co_await engine::WaitForSeconds{GameplayValue("k_waitAfterSwap", 0.f)};
    callback();
}

engine::Routine OrbView::Move(engine::Ref<engine::GameObject> to, float speed,
                              std::optional<engine::AnimationCurve> curve, Callback callback, float callbackWait,
                              bool shortAnimation) {
    (void)callbackWait;
    StopAllCoroutines();
    if (!to) co_return;
    engine::Tween slide = SlideInto(*to, speed);
    if (curve) {
        slide.SetEase(*curve);
    } else {
        slide.SetEase(engine::Ease::Linear);
    }
    // With a speed of 0.4 and `shortAnimation`, this waits 0.2 seconds, so the callback may run
    // while the orb is still sliding.
    co_await engine::WaitForSeconds{shortAnimation ? speed * 0.5f : speed};
    if (!callback) co_return;
    co_await engine::WaitForSeconds{GameplayValue("k_waitAfterFell", 0.f)};
    callback();
}

engine::Routine OrbView::InvalidMove(engine::Ref<engine::GameObject> to, float speed,
                                     std::optional<engine::AnimationCurve> curve, std::vector<Vector2Integer> info,
                                     InvalidMoveCallback callback, float callbackWait) {
    (void)callbackWait;
    // The bounce is left running: the orb swings back into its own cell.
    if (!to) co_return;
    engine::Tween slide = SlideInto(*to, speed);
    if (curve) {
        slide.SetEase(*curve);
    } else {
        slide.SetEase(engine::Ease::OutCirc);
    }
    // The routines of a frame run before its tweens, so waiting for the
    // tween's completion would resume a frame after the orb has arrived; the
    // tween lasts exactly `speed`.
    co_await engine::WaitForSeconds{speed};
    if (!callback) co_return;
    co_await engine::WaitForSeconds{GameplayValue("k_waitAfterFell", 0.f)};
    // The routine owns its copy of `info`, so it can be moved out on this last use.
    callback(std::move(info));
}

engine::Routine OrbView::FallOrbMove(engine::Ref<engine::GameObject> to, float moveTime, float bounceTime,
                                     engine::AnimationCurve fallCurve, engine::AnimationCurve bounceCurve,
                                     Callback callback, bool shouldBounce) {
    StopAllCoroutines();
    if (!to) co_return;
    engine::Tween slide = SlideInto(*to, moveTime);
    // The curve is not optional here as it is in Move; one without keys stands for none.
    if (fallCurve.Keys().empty()) {
        slide.SetEase(engine::Ease::Linear);
    } else {
        slide.SetEase(fallCurve);
    }
    co_await engine::WaitForSeconds{moveTime};
    if (shouldBounce) {
        PlayBoardSound(shell::SoundsDictionary::LAND_ORB, true);
        // Started as a routine of its own and not awaited, so the next movement can cut the bounce
        // short without touching this one.
        StartCoroutine(Bounce(bounceTime, std::move(bounceCurve)), "Bounce");
    }
    if (!callback) co_return;
    co_await engine::WaitForSeconds{GameplayValue("k_waitAfterFell", 0.f)};
    callback();
}

engine::Routine OrbView::Bounce(float bounceTime, engine::AnimationCurve bounceCurve) {
    engine::GameObject& orb = GetGameObject();
    float t = 0.f;
    // A bounceTime of zero or less skips the loop, so the division below has a positive divisor.
    while (t < bounceTime) {
        const float frame = GetEngine().Clock().DeltaTime();
        t += frame;
        orb.SetLocalPosition(engine::Vector3{0.f, bounceCurve.Evaluate(t / bounceTime), 0.f});
        co_await engine::WaitForSeconds{frame};
    }
    // The last step can overshoot: at 0.09 of 0.1 seconds, a frame of 0.02 evaluates the curve at
    // 1.1. Setting zero here makes the orb rest on its anchor whatever the curve gave.
    orb.SetLocalPosition(engine::Vector3{0.f, 0.f, 0.f});
}

engine::Tween OrbView::StartSuggestAnimation() {
    const float maxValue = GameplayValue("k_suggestMaxValue", 1.f);
    const float minValue = GameplayValue("k_suggestMinValue", 1.f);
    const float duration = GameplayValue("k_suggestDuration", 0.f);
    engine::GameObject& orb = GetGameObject();
    // The tween runs from the scale the orb has, so the upper end of the pulse is set first.
    orb.SetLocalScale(engine::Vector3{maxValue, maxValue, 0.f});
    engine::Tween pulse = engine::TweenManager::Of(GetEngine()).Scale(orb, minValue, duration);
    pulse.SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
    return pulse;
}

void OrbView::StopAnimations() {
    engine::GameObject& orb = GetGameObject();
    orb.SetLocalScale(engine::Vector3{1.f, 1.f, 1.f});
    // Takes a running slide along with the pulse, so an orb stopped halfway stays off its anchor's
    // centre until something moves it.
    engine::TweenManager::Of(GetEngine()).KillAll(orb);
}

// A cloned view still refers to the renderer of its source; the map leads it to the copy's own.
void OrbView::RemapReferences(const engine::CloneMap& map) { m_sprite = map.Remap(m_sprite); }

void OrbView::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_sprite);
}

}  // namespace board
