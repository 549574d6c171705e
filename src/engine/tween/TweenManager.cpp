/*
 * Creates tweens and sequences, owns their nodes and advances them from a frame stage handler. A
 * shortcut builds a driver for one property, Add wraps it in a node, and Register files the node
 * under a slot and returns a weak handle. New nodes wait in m_pending until Update moves them to
 * m_active, so callbacks can create tweens during the pass. Killing only sets a flag; FreeKilled,
 * at the end of Update, destroys the nodes and gives back their slots, which keeps raw node
 * pointers valid until then.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/FrameClock.h"
#include "engine/GameObject.h"
#include "engine/tween/IColorTarget.h"
#include "engine/tween/JumpDriver.h"
#include "engine/tween/PathDriver.h"
#include "engine/tween/PropertyDriver.h"
#include "engine/tween/SeededRandomSource.h"
#include "engine/tween/SequenceNode.h"
#include "engine/tween/TweenPaths.h"
#include "engine/tween/TweenerNode.h"

namespace engine {
namespace {

using VectorDriver = PropertyDriver<GameObject, Vector3>;
using FloatDriver = PropertyDriver<GameObject, float>;

Vector3 GetPosition(GameObject& o) { return o.Position(); }
void SetPosition(GameObject& o, Vector3 v) { o.SetPosition(v); }
Vector3 GetLocalPosition(GameObject& o) { return o.LocalPosition(); }
void SetLocalPosition(GameObject& o, Vector3 v) { o.SetLocalPosition(v); }

// One axis of a vector property, the other two read fresh at every write so
// that tweens on different axes of one object can run together.
template <Vector3 (*Get)(GameObject&), void (*Set)(GameObject&, Vector3), float Vector3::*Axis>
std::unique_ptr<ITweenDriver> AxisDriver(GameObject& object, float end, bool snapping) {
    return std::make_unique<FloatDriver>(
        object, [](GameObject& o) { return Get(o).*Axis; },
        [](GameObject& o, float value) {
            Vector3 v = Get(o);
            v.*Axis = value;
            Set(o, v);
        },
        end, snapping);
}

// Rotation: the short way starts from an angle equivalent to the current one
// and within half a turn of the end, so the tween ends exactly on the angles
// asked for.
class RotationDriver final : public VectorDriver {
public:
    RotationDriver(GameObject& object, Getter getter, Setter setter, Vector3 end, RotateMode mode)
        : VectorDriver(object, std::move(getter), std::move(setter), end, false), m_mode(mode) {}

protected:
    Vector3 StartFrom(Vector3 current) const override {
        // Taking the angle as it stands allows whole turns: from 0 to 720 the object spins round
        // twice.
        if (m_mode == RotateMode::FastBeyond360) {
            return current;
        }
        // With current 350 and end 10 the short way is +20, so the start becomes -10, the same
        // angle as 350, and the object turns 20 degrees forward instead of 340 back.
        const Vector3 end = End();
        return {end.x - TweenMath::ShortestDelta(current.x, end.x), end.y - TweenMath::ShortestDelta(current.y, end.y),
                end.z - TweenMath::ShortestDelta(current.z, end.z)};
    }

private:
    RotateMode m_mode;
};

}  // namespace

TweenNode* TweenSlots::Resolve(std::uint32_t index, std::uint32_t generation) const {
    // A different generation means the slot was released after the handle was made and may now
    // hold another tween.
    if (index >= slots.size() || slots[index].generation != generation) {
        return nullptr;
    }
    return slots[index].node;
}

TweenManager::TweenManager(Engine& engine)
    : m_engine(engine), m_clock(engine.Clock()), m_slots(std::make_shared<TweenSlots>()),
      m_random(std::make_unique<SeededRandomSource>()) {
    m_slots->owner = this;
    // The handler captures this, so the destructor has to remove it by its token; otherwise the
    // engine would go on calling into a destroyed manager.
    m_stageToken = engine.AddStageHandler(FrameStage::Tweens, [this] {
        Update(m_clock.DeltaTime(), m_clock.UnscaledDeltaTime());
    });
}

TweenManager::~TweenManager() {
    m_engine.RemoveStageHandler(m_stageToken);
    m_slots->owner = nullptr;
}

TweenManager& TweenManager::Of(Engine& engine) {
    // Made on first use and then found again, so callers that share an engine share one manager.
    if (TweenManager* existing = engine.Services().Find<TweenManager>()) {
        return *existing;
    }
    return engine.Services().Emplace<TweenManager>(engine);
}

// ------------------------------------------------------------------ shortcuts

Tween TweenManager::Move(GameObject& object, Vector3 end, float duration, bool snapping) {
    return Add(std::make_unique<VectorDriver>(object, GetPosition, SetPosition, end, snapping), duration);
}

Tween TweenManager::MoveX(GameObject& object, float end, float duration, bool snapping) {
    return Add(AxisDriver<GetPosition, SetPosition, &Vector3::x>(object, end, snapping), duration);
}

Tween TweenManager::MoveY(GameObject& object, float end, float duration, bool snapping) {
    return Add(AxisDriver<GetPosition, SetPosition, &Vector3::y>(object, end, snapping), duration);
}

Tween TweenManager::MoveZ(GameObject& object, float end, float duration, bool snapping) {
    return Add(AxisDriver<GetPosition, SetPosition, &Vector3::z>(object, end, snapping), duration);
}

Tween TweenManager::LocalMove(GameObject& object, Vector3 end, float duration, bool snapping) {
    return Add(std::make_unique<VectorDriver>(object, GetLocalPosition, SetLocalPosition, end, snapping), duration);
}

Tween TweenManager::LocalMoveX(GameObject& object, float end, float duration, bool snapping) {
    return Add(AxisDriver<GetLocalPosition, SetLocalPosition, &Vector3::x>(object, end, snapping), duration);
}

Tween TweenManager::LocalMoveY(GameObject& object, float end, float duration, bool snapping) {
    return Add(AxisDriver<GetLocalPosition, SetLocalPosition, &Vector3::y>(object, end, snapping), duration);
}

Tween TweenManager::LocalMoveZ(GameObject& object, float end, float duration, bool snapping) {
    return Add(AxisDriver<GetLocalPosition, SetLocalPosition, &Vector3::z>(object, end, snapping), duration);
}

Tween TweenManager::Scale(GameObject& object, Vector3 end, float duration) {
    return Add(std::make_unique<VectorDriver>(
                   object, [](GameObject& o) { return o.LocalScale(); },
                   [](GameObject& o, Vector3 v) { o.SetLocalScale(v); }, end, false),
               duration);
}

Tween TweenManager::Scale(GameObject& object, float end, float duration) {
    return Scale(object, Vector3{end, end, end}, duration);
}

Tween TweenManager::Rotate(GameObject& object, Vector3 endDegrees, float duration, RotateMode mode) {
    return Add(std::make_unique<RotationDriver>(
                   object, [](GameObject& o) { return o.EulerAngles(); },
                   [](GameObject& o, Vector3 v) { o.SetEulerAngles(v); }, endDegrees, mode),
               duration);
}

Tween TweenManager::LocalRotate(GameObject& object, Vector3 endDegrees, float duration, RotateMode mode) {
    return Add(std::make_unique<RotationDriver>(
                   object, [](GameObject& o) { return o.LocalEulerAngles(); },
                   [](GameObject& o, Vector3 v) { o.SetLocalEulerAngles(v); }, endDegrees, mode),
               duration);
}

Tween TweenManager::Fade(IColorTarget& target, float endAlpha, float duration) {
    // The setter reads the colour back at every write and replaces only its alpha, so red, green
    // and blue set by other code during the fade are kept.
    return Add(std::make_unique<PropertyDriver<IColorTarget, float>>(
                   target, [](IColorTarget& t) { return t.GetColor().a; },
                   [](IColorTarget& t, float alpha) {
                       Color color = t.GetColor();
                       color.a = alpha;
                       t.SetColor(color);
                   },
                   endAlpha, false),
               duration);
}

Tween TweenManager::ColorTo(IColorTarget& target, Color end, float duration) {
    return Add(std::make_unique<PropertyDriver<IColorTarget, Color>>(
                   target, [](IColorTarget& t) { return t.GetColor(); },
                   [](IColorTarget& t, Color color) { t.SetColor(color); }, end, false),
               duration);
}

Tween TweenManager::ShakePosition(GameObject& object, float duration, Vector3 strength, int vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
    // The offsets are drawn from m_random here, not when the tween first plays, so the order in
    // which shakes are created decides what each one gets. The position they are added to is still
    // read at first play.
    return Add(std::make_unique<PathDriver>(object, &GameObject::LocalPosition, &GameObject::SetLocalPosition,
                                            TweenPaths::Shake(*m_random, duration, strength, vibrato, randomness,
                                                              fadeOut),
                                            snapping),
               duration);
}

Tween TweenManager::ShakePosition(GameObject& object, float duration, float strength, int vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
    // A single strength shakes x and y only; z gets no strength.
    return ShakePosition(object, duration, Vector3{strength, strength, 0.0f}, vibrato, randomness, snapping,
                         fadeOut);
}

Tween TweenManager::ShakeRotation(GameObject& object, float duration, Vector3 strength, int vibrato,
                                  float randomness, bool fadeOut) {
    return Add(std::make_unique<PathDriver>(object, &GameObject::LocalEulerAngles, &GameObject::SetLocalEulerAngles,
                                            TweenPaths::Shake(*m_random, duration, strength, vibrato, randomness,
                                                              fadeOut),
                                            false),
               duration);
}

Tween TweenManager::PunchScale(GameObject& object, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Add(std::make_unique<PathDriver>(object, &GameObject::LocalScale, &GameObject::SetLocalScale,
                                            TweenPaths::Punch(punch, duration, vibrato, elasticity), false),
               duration);
}

Tween TweenManager::PunchPosition(GameObject& object, Vector3 punch, float duration, int vibrato, float elasticity,
                                  bool snapping) {
    return Add(std::make_unique<PathDriver>(object, &GameObject::LocalPosition, &GameObject::SetLocalPosition,
                                            TweenPaths::Punch(punch, duration, vibrato, elasticity), snapping),
               duration);
}

Tween TweenManager::LocalJump(GameObject& object, Vector3 end, float power, int count, float duration,
                              bool snapping) {
    return Add(std::make_unique<JumpDriver>(object, end, power, count, snapping), duration);
}

// A sequence has no driver, so it skips Add and registers its node directly.
Sequence TweenManager::CreateSequence() { return Sequence(Register(std::make_unique<SequenceNode>(AllocateSlot()))); }

// ------------------------------------------------------------------ bookkeeping

std::uint32_t TweenManager::AllocateSlot() {
    // FreeKilled has already given a free slot a new generation, so handles to its former tween no
    // longer match.
    if (!m_slots->freeSlots.empty()) {
        const std::uint32_t index = m_slots->freeSlots.back();
        m_slots->freeSlots.pop_back();
        return index;
    }
    // Growing the vector may move the slots, so nodes and handles refer to them by index; a stored
    // pointer could dangle.
    m_slots->slots.emplace_back();
    return static_cast<std::uint32_t>(m_slots->slots.size() - 1);
}

Tween TweenManager::Add(std::unique_ptr<ITweenDriver> driver, float duration) {
    return Register(std::make_unique<TweenerNode>(AllocateSlot(), std::move(driver), duration));
}

Tween TweenManager::Register(std::unique_ptr<TweenNode> node) {
    // Update passes over a tween in the frame it was made, so it is not advanced by time that went
    // by before it existed.
    node->createdFrame = m_clock.FrameCount();
    m_slots->slots[node->Slot()].node = node.get();
    // The handle has to be taken before the push below, which moves the node out of this pointer.
    Tween handle = HandleFor(*node);
    m_pending.push_back(std::move(node));
    return handle;
}

Tween TweenManager::HandleFor(const TweenNode& node) const {
    return Tween(m_slots, node.Slot(), m_slots->slots[node.Slot()].generation);
}

std::unique_ptr<TweenNode> TweenManager::Adopt(TweenNode& node) {
    // Hands ownership to the caller without touching the node's address or its slot, so handles
    // made earlier still reach the tween once it sits inside a sequence.
    for (auto* list : {&m_pending, &m_active}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (it->get() == &node) {
                std::unique_ptr<TweenNode> taken = std::move(*it);
                // m_active may be mid-pass: leave a hole, swept after the pass.
                if (list == &m_pending) {
                    list->erase(it);
                }
                return taken;
            }
        }
    }
    return nullptr;
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t count = 0;
    for (const auto* list : {&m_pending, &m_active}) {
        // Only top-level nodes are counted: a sequence is one, whatever it contains. The null test
        // skips holes left by Adopt.
        count += static_cast<std::size_t>(
            std::count_if(list->begin(), list->end(), [](const auto& node) { return node && !node->killed; }));
    }
    return count;
}

void TweenManager::SetRandomSource(std::unique_ptr<IRandomSource> source) {
    // A null source brings back a freshly seeded default, so m_random can be dereferenced by the
    // shakes at any time. Shakes already created keep the offsets they were given.
    m_random = source ? std::move(source) : std::make_unique<SeededRandomSource>();
}

// ------------------------------------------------------------------ frame

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    // A callback that calls Update during the pass returns here; otherwise tweens would advance
    // twice and m_active could grow under the loop.
    if (m_updating) {
        return;
    }
    m_updating = true;
    const std::int64_t frame = m_clock.FrameCount();
    for (auto& node : m_pending) {
        m_active.push_back(std::move(node));
    }
    m_pending.clear();
    // Tweens made by callbacks go to m_pending, so this pass sees a fixed list.
    const std::size_t count = m_active.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenNode* node = m_active[i].get();
        // Null is a hole left by Adopt. A killed node may still be listed, since an earlier
        // callback in this pass can have killed it.
        if (node == nullptr || node->killed || node->createdFrame == frame) {
            continue;
        }
        if (!node->playing) {
            // A playing tween notices a lost target when it seeks. A paused one never seeks, so
            // without this test it would stay active for good and anything waiting for its end
            // would go on waiting.
            if (node->IsTargetGone()) {
                node->killed = true;
            }
            continue;
        }
        Step(*node, node->unscaled ? unscaledDeltaTime : deltaTime);
    }
    m_updating = false;
    // Completions asked for during the pass, in the order asked; they may ask for more.
    while (!m_deferredCompletes.empty()) {
        std::vector<TweenNode*> completes = std::move(m_deferredCompletes);
        m_deferredCompletes.clear();
        for (TweenNode* node : completes) {
            CompleteNow(*node);
        }
    }
    FreeKilled();
}

void TweenManager::Step(TweenNode& node, float deltaTime) {
    // The elapsed time includes the delay. With a delay of 1 and a length of 2, 2.5 s elapsed is
    // position 1.5, and 3.1 s is position 2.1, which counts as finished and seeks to exactly 2.
    node.elapsed += static_cast<double>(deltaTime);
    const double position = node.elapsed - node.delay;
    if (position < -FrameClock::k_timeEpsilon) {
        return;
    }
    const double end = node.TimelineLength();
    const bool finished = position >= end - FrameClock::k_timeEpsilon;
    // The max covers a position within rounding distance below 0, which the test above lets
    // through.
    node.Seek(finished ? end : std::max(position, 0.0));
    if (node.targetLost) {
        node.killed = true;
        return;
    }
    if (node.killed) {
        return;  // a nested callback killed it
    }
    TweenNode::Invoke(node.onUpdate);
    // If OnUpdate killed the tween, OnComplete is not run from here; a kill with complete has
    // queued it in m_deferredCompletes, so it runs once.
    if (finished && !node.killed) {
        // Marked before the callback, so inside OnComplete the handle is already inactive and a
        // Kill on it does nothing.
        node.killed = true;
        TweenNode::Invoke(node.onComplete);
    }
}

void TweenManager::Kill(TweenNode& node, bool complete) {
    if (node.killed) {
        return;
    }
    if (!complete) {
        node.killed = true;
        return;
    }
    // Set before anything runs, so a repeated Kill returns early and the current pass does not
    // step the node again.
    node.killed = true;
    // During the pass the node may be in the middle of its own Seek, called from one of its
    // callbacks, so the jump to the end waits until the pass is over.
    if (m_updating) {
        m_deferredCompletes.push_back(&node);
        return;
    }
    CompleteNow(node);
}

void TweenManager::CompleteNow(TweenNode& node) {
    // A nested tween is completed by its direct parent, which also has to record that the child is
    // past its end.
    if (node.parent != nullptr) {
        node.parent->StopChild(node, true);
        return;
    }
    // The node is already marked killed here; completing is raised for just this last jump.
    node.completing = true;
    // Has to come before TimelineLength is read, so that an endless tween has an end to jump to:
    // that of its current loop.
    node.EndWithLoopInProgress();
    node.Seek(node.TimelineLength());
    node.completing = false;
    // With the target gone the end values were not applied, so the tween does not count as
    // completed. OnUpdate of the node itself is not called for the jump.
    if (!node.targetLost) {
        TweenNode::Invoke(node.onComplete);
    }
}

int TweenManager::KillAll(const EngineObject& target, bool complete) {
    // Matches are gathered before any is killed, since completing one runs callbacks that may
    // create tweens and so change the lists being walked.
    std::vector<TweenNode*> found;
    for (const auto* list : {&m_active, &m_pending}) {
        for (const auto& node : *list) {
            if (!node || node->killed) {
                continue;
            }
            // A sequence never matches itself. Its matching children are collected and killed one
            // by one, while the sequence and its other children go on.
            if (node->Targets(target)) {
                found.push_back(node.get());
            } else {
                node->CollectNested(target, found);
            }
        }
    }
    for (TweenNode* node : found) {
        // An earlier callback may have killed this one already; Kill then returns at once, though
        // the tween is still included in the returned count.
        Kill(*node, complete);
    }
    return static_cast<int>(found.size());
}

void TweenManager::FreeKilled() {
    const auto release = [this](std::uint32_t index) {
        TweenSlots::Slot& slot = m_slots->slots[index];
        slot.node = nullptr;
        // A handle to slot 3, generation 1, stops resolving once the slot moves on to generation
        // 2, even after a new tween takes it. On overflow the count skips 0, the generation of a
        // default handle.
        if (++slot.generation == 0) {
            slot.generation = 1;
        }
        m_slots->freeSlots.push_back(index);
    };
    std::erase_if(m_active, [&](const std::unique_ptr<TweenNode>& node) {
        if (!node) {
            return true;
        }
        if (!node->killed) {
            return false;
        }
        // Releases the slots of a sequence's children along with its own, while the node still
        // exists to be walked. Handles to children that were still active become inactive here.
        node->VisitSlots(release);
        return true;
    });
}

}  // namespace engine
