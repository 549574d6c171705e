#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/EngineObject.h"

namespace engine {

// A weak, generation-checked handle to an engine object. It reads null once
// the object has been freed (for a destroyed scene object: at the end of the
// frame in which it was destroyed), so it may be kept across frames where a
// raw pointer may not. T may also be an interface that the object implements.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Assign(object); }
    Ref(T& object) { Assign(&object); }

    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) {
        Assign(other.Get());
    }

    // Null when the object is gone (or never was).
    T* Get() const {
        if (!m_registry) {
            return nullptr;
        }
        EngineObject* object = m_registry->Resolve(m_handle);
        if (object == nullptr) {
            return nullptr;
        }
        if constexpr (std::is_base_of_v<EngineObject, T>) {
            return static_cast<T*>(object);
        } else {
            return dynamic_cast<T*>(object);
        }
    }

    T* operator->() const {
        T* object = Get();
        assert(object != nullptr && "Ref: the object has been destroyed");
        return object;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Another view of the same object, null when it is not a U.
    template <class U>
    Ref<U> Cast() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    void Reset() {
        m_registry.reset();
        m_handle = {};
    }

    // Two handles are equal when they were made for the same object, alive or not.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return m_registry == other.RegistryForCompare() && m_handle == other.HandleForCompare();
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    const std::shared_ptr<ObjectRegistry>& RegistryForCompare() const { return m_registry; }
    ObjectHandle HandleForCompare() const { return m_handle; }

private:
    void Assign(T* object) {
        const EngineObject* base = nullptr;
        if constexpr (std::is_base_of_v<EngineObject, T>) {
            base = object;
        } else {
            base = dynamic_cast<const EngineObject*>(object);
        }
        if (base != nullptr && base->IsRegistered()) {
            m_registry = base->Registry();
            m_handle = base->Handle();
        }
    }

    std::shared_ptr<ObjectRegistry> m_registry;
    ObjectHandle m_handle;
};

}  // namespace engine
