#pragma once

#include <functional>
#include <utility>

#include "engine/tween/ITweenDriver.h"
#include "engine/tween/TweenMath.h"
#include "engine/tween/TweenNode.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

// Drives one value of a target from where it stands to an end value, through
// a getter and a setter that receive the live target.
template <class T, class V>
class PropertyDriver : public ITweenDriver {
public:
    using Getter = std::function<V(T&)>;
    using Setter = std::function<void(T&, V)>;

    PropertyDriver(T& target, Getter getter, Setter setter, V end, bool snapping)
        : m_target(target), m_getter(std::move(getter)), m_setter(std::move(setter)), m_end(end),
          m_snapping(snapping) {}

    bool Targets(const EngineObject& object) const override { return m_target.Is(object); }
    bool IsTargetGone() const override { return m_target.Resolve() == nullptr; }

    bool Capture() override {
        T* target = m_target.Resolve();
        if (target == nullptr) {
            return false;
        }
        m_start = StartFrom(m_getter(*target));
        return true;
    }

    bool Apply(float t, const TweenEasing& easing) override {
        T* target = m_target.Resolve();
        if (target == nullptr) {
            return false;
        }
        V value = TweenMath::Lerp(m_start, m_end, easing.Apply(t));
        if constexpr (requires { TweenMath::Snap(value); }) {
            if (m_snapping) {
                value = TweenMath::Snap(value);
            }
        }
        m_setter(*target, value);
        return true;
    }

protected:
    // Lets a kind of tween pick where it really starts from (a rotation the
    // short way round starts from an equivalent angle near the end).
    virtual V StartFrom(V current) const { return current; }
    V End() const { return m_end; }

private:
    TweenTarget<T> m_target;
    Getter m_getter;
    Setter m_setter;
    V m_start{};
    V m_end;
    bool m_snapping;
};

}  // namespace engine
