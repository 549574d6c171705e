#pragma once

#include "engine/GameObject.h"

namespace engine {

// The first enabled component of type T on this object, or null. The hit test
// and the drawing ask it of every object they walk, so both read an object the
// same way.
template <class T>
T* FirstEnabled(const GameObject& object) {
    for (T* component : object.GetComponents<T>()) {
        if (component->Enabled()) {
            return component;
        }
    }
    return nullptr;
}

}  // namespace engine
