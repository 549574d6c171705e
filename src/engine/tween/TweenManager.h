#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/Event.h"
#include "engine/Vector.h"
#include "engine/tween/Color.h"
#include "engine/tween/IRandomSource.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class Engine;
class EngineObject;
class FrameClock;
class GameObject;
class IColorTarget;
class ITweenDriver;
class TweenNode;

// How a rotation tween reads its end angles: the short way round (each axis
// turns at most 180 degrees and ends on the given angle), or literally, so
// that 0 to 360 is one full turn and 0 to 720 two.
enum class RotateMode { Fast, FastBeyond360 };

// Handle slots shared with every Tween handle, so handles outlive the manager safely.
struct TweenSlots {
    struct Slot {
        TweenNode* node = nullptr;
        std::uint32_t generation = 1;
    };

    TweenManager* owner = nullptr;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;

    TweenNode* Resolve(std::uint32_t index, std::uint32_t generation) const;
};

// Runs every tween of one engine, in the engine's tween stage of each frame.
// Tweens advance in the order they were made; a tween made during a frame
// first advances in the next one. Callbacks run from the frame loop, inside
// the tween stage, except for a Kill(true) made outside it, which completes
// at once. Durations are seconds; a duration of 0 or less completes in the
// tween's first frame.
//
// Targets are held weakly: a tween whose target is destroyed (or whose destroy
// has been asked for) stops without touching it and without callbacks.
class TweenManager {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The engine's manager, made on first use (an engine service).
    static TweenManager& Of(Engine& engine);

    // --- positions (world and local; a single axis keeps the other two) ---
    Tween Move(GameObject& object, Vector3 end, float duration, bool snapping = false);
    Tween MoveX(GameObject& object, float end, float duration, bool snapping = false);
    Tween MoveY(GameObject& object, float end, float duration, bool snapping = false);
    Tween MoveZ(GameObject& object, float end, float duration, bool snapping = false);
    Tween LocalMove(GameObject& object, Vector3 end, float duration, bool snapping = false);
    Tween LocalMoveX(GameObject& object, float end, float duration, bool snapping = false);
    Tween LocalMoveY(GameObject& object, float end, float duration, bool snapping = false);
    Tween LocalMoveZ(GameObject& object, float end, float duration, bool snapping = false);

    // --- local scale; the uniform form sets all three axes ---
    Tween Scale(GameObject& object, Vector3 end, float duration);
    Tween Scale(GameObject& object, float end, float duration);

    // --- rotation in Euler degrees, world or local ---
    Tween Rotate(GameObject& object, Vector3 endDegrees, float duration, RotateMode mode = RotateMode::Fast);
    Tween LocalRotate(GameObject& object, Vector3 endDegrees, float duration, RotateMode mode = RotateMode::Fast);

    // --- colour of an image, a label or anything else with one: alpha alone,
    // or all four channels ---
    Tween Fade(IColorTarget& target, float endAlpha, float duration);
    Tween ColorTo(IColorTarget& target, Color end, float duration);

    // --- any float of a target, read and written through its getter and
    // setter (material values, slider values, anchored positions) ---
    template <class T>
    Tween To(T& target, std::type_identity_t<std::function<float(T&)>> getter,
             std::type_identity_t<std::function<void(T&, float)>> setter, float end, float duration,
             bool snapping = false);

    // --- shakes of the local position (strength in local units; the scalar
    // form shakes in the x-y plane) and of the local rotation (degrees) ---
    Tween ShakePosition(GameObject& object, float duration, Vector3 strength, int vibrato = 10,
                        float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    Tween ShakePosition(GameObject& object, float duration, float strength, int vibrato = 10,
                        float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    Tween ShakeRotation(GameObject& object, float duration, Vector3 strength, int vibrato = 10,
                        float randomness = 90.0f, bool fadeOut = true);

    // --- punches: out by punch and swinging back to the start ---
    Tween PunchScale(GameObject& object, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
    Tween PunchPosition(GameObject& object, Vector3 punch, float duration, int vibrato = 10,
                        float elasticity = 1.0f, bool snapping = false);

    // --- to a local position in `count` hops of height `power` ---
    Tween LocalJump(GameObject& object, Vector3 end, float power, int count, float duration,
                    bool snapping = false);

    Sequence CreateSequence();

    // Kills every tween whose target is this object (an object or a component;
    // tweens on its components or children are not included), nested ones
    // included. Answers how many were killed.
    int KillAll(const EngineObject& target, bool complete = false);

    // Shakes draw from this source; null restores the default fixed-seed one.
    void SetRandomSource(std::unique_ptr<IRandomSource> source);
    IRandomSource& Random() { return *m_random; }

    // Top-level tweens still running (a sequence counts as one).
    std::size_t ActiveCount() const;

    // One frame: the engine calls it from its tween stage.
    void Update(float deltaTime, float unscaledDeltaTime);

private:
    friend class Tween;
    friend class Sequence;

    Tween Add(std::unique_ptr<ITweenDriver> driver, float duration);
    Tween Register(std::unique_ptr<TweenNode> node);
    std::uint32_t AllocateSlot();
    Tween HandleFor(const TweenNode& node) const;

    void Step(TweenNode& node, float deltaTime);
    void Kill(TweenNode& node, bool complete);
    void CompleteNow(TweenNode& node);
    // Takes a top-level node that has not played yet out of the lists, for a sequence.
    std::unique_ptr<TweenNode> Adopt(TweenNode& node);
    void FreeKilled();

    Engine& m_engine;
    const FrameClock& m_clock;
    std::shared_ptr<TweenSlots> m_slots;
    // Top level, in order. Entries adopted by a sequence become null until
    // the next clean-up, so indices stay stable during a pass.
    std::vector<std::unique_ptr<TweenNode>> m_active;
    std::vector<std::unique_ptr<TweenNode>> m_pending;  // made since the last pass began
    std::vector<TweenNode*> m_deferredCompletes;
    std::unique_ptr<IRandomSource> m_random;
    EventToken m_stageToken;
    bool m_updating = false;
};

}  // namespace engine

#include "engine/tween/PropertyDriver.h"

namespace engine {

template <class T>
Tween TweenManager::To(T& target, std::type_identity_t<std::function<float(T&)>> getter,
                       std::type_identity_t<std::function<void(T&, float)>> setter, float end, float duration,
                       bool snapping) {
    return Add(std::make_unique<PropertyDriver<T, float>>(target, std::move(getter), std::move(setter), end,
                                                          snapping),
               duration);
}

}  // namespace engine
