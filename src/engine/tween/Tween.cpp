/*
 * Resolves a handle, made of a slot index and a generation, to its live node on each call and
 * forwards the call to it. Settings, Play and Pause pass through Configurable, which lets only
 * top-level tweens through; SetLoops and SetDelay also need a tween that has not started. Kill
 * goes to the manager instead and works on nested tweens as well.
 */
#include "engine/tween/Tween.h"

#include <utility>

#include "engine/tween/SequenceNode.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenNode.h"

namespace engine {

TweenNode* Tween::Node() const {
    const std::shared_ptr<TweenSlots> slots = m_slots.lock();
    // The manager's destructor clears the owner before the table itself is released, so a handle
    // used in between counts as inactive.
    if (!slots || slots->owner == nullptr) {
        return nullptr;
    }
    TweenNode* node = slots->Resolve(m_index, m_generation);
    // A killed node stays in its slot until the manager frees it, so the flag has to be tested as
    // well.
    return node != nullptr && !node->killed ? node : nullptr;
}

TweenManager* Tween::Manager() const {
    const std::shared_ptr<TweenSlots> slots = m_slots.lock();
    return slots ? slots->owner : nullptr;
}

bool Tween::IsActive() const { return Node() != nullptr; }

bool Tween::IsPlaying() const {
    const TweenNode* node = Node();
    if (node == nullptr) {
        return false;
    }
    // A nested tween plays when its outermost sequence does.
    while (node->parent != nullptr) {
        node = node->parent;
    }
    return node->playing && !node->killed;
}

float Tween::Duration() const {
    const TweenNode* node = Node();
    return node != nullptr ? static_cast<float>(node->LoopDuration()) : 0.0f;
}

namespace {

// Settings only reach a tween that is still the caller's to configure.
TweenNode* Configurable(TweenNode* node) { return node != nullptr && node->parent == nullptr ? node : nullptr; }

}  // namespace

Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (TweenNode* node = Configurable(Node())) {
        node->easing.ease = ease;
        node->easing.overshoot = overshoot;
        node->easing.curve.reset();
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (TweenNode* node = Configurable(Node())) {
        node->easing.curve = curve;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // The manager works out the end of the timeline anew every frame, so a change after the start
    // would move the end of a tween in progress.
    if (TweenNode* node = Configurable(Node()); node != nullptr && !node->started) {
        // 0 would be a tween that never plays; treat it, like -2 and below, as
        // the nearest meaningful request.
        node->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        node->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // A tween's position is its elapsed time minus the delay: at 3 s elapsed, a delay changed from
    // 0 to 2 would throw it back from 3 to 1.
    if (TweenNode* node = Configurable(Node()); node != nullptr && !node->started) {
        node->delay = seconds > 0.0f ? seconds : 0.0;
    }
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (TweenNode* node = Configurable(Node())) {
        node->unscaled = unscaled;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenNode* node = Configurable(Node())) {
        node->onComplete = std::move(callback);
    }
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (TweenNode* node = Configurable(Node())) {
        node->onUpdate = std::move(callback);
    }
    return *this;
}

Tween& Tween::Play() {
    if (TweenNode* node = Configurable(Node())) {
        node->playing = true;
    }
    return *this;
}

Tween& Tween::Pause() {
    if (TweenNode* node = Configurable(Node())) {
        node->playing = false;
    }
    return *this;
}

void Tween::Kill(bool complete) {
    TweenNode* node = Node();
    TweenManager* manager = Manager();
    // Node() is null for a tween already killed, so a second Kill can't run OnComplete again.
    if (node != nullptr && manager != nullptr) {
        manager->Kill(*node, complete);
    }
}

WaitUntil Tween::WaitForCompletion() const {
    // The condition holds its own copy of the handle, so the caller's may go out of scope. The
    // copy is weak and does not keep the tween alive; an inactive handle meets the condition from
    // the start.
    return WaitUntil{[handle = *this] { return !handle.IsActive(); }};
}

bool Tween::operator==(const Tween& other) const {
    return m_slots.lock() == other.m_slots.lock() && m_index == other.m_index && m_generation == other.m_generation;
}

}  // namespace engine
