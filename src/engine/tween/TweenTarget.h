#pragma once

#include <type_traits>

#include "engine/Component.h"
#include "engine/EngineObject.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace engine {

// The object a tween animates, held weakly. It resolves to null once the
// object is freed and already once its destroy has been asked for, so a tween
// never writes to an object on its way out.
template <class T>
class TweenTarget {
public:
    TweenTarget() = default;
    explicit TweenTarget(T& target) : m_ref(&target) {}

    T* Resolve() const {
        T* target = m_ref.Get();
        if (target == nullptr) {
            return nullptr;
        }
        const EngineObject* base = Base(target);
        if (const auto* object = dynamic_cast<const GameObject*>(base)) {
            return object->IsDestroyPending() ? nullptr : target;
        }
        if (const auto* component = dynamic_cast<const Component*>(base)) {
            return component->IsDestroyPending() ? nullptr : target;
        }
        return target;
    }

    // Same object, alive or not.
    bool Is(const EngineObject& object) const {
        return m_ref.RegistryForCompare() == object.Registry() && m_ref.HandleForCompare() == object.Handle() &&
               object.IsRegistered();
    }

private:
    static const EngineObject* Base(const T* target) {
        if constexpr (std::is_base_of_v<EngineObject, T>) {
            return target;
        } else {
            return dynamic_cast<const EngineObject*>(target);
        }
    }

    Ref<T> m_ref;
};

}  // namespace engine
