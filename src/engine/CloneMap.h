#pragma once

#include <unordered_map>

#include "engine/Ref.h"

namespace engine {

// Maps the objects and components of a copied subtree to their copies, so a
// copied component can point at the copy of a sibling instead of the original.
class CloneMap {
public:
    // The copy of `original` when it lies inside the copied subtree; otherwise
    // `original` itself (a reference to something outside stays as it was).
    template <class T>
    Ref<T> Remap(const Ref<T>& original) const {
        T* object = original.Get();
        if (object == nullptr) {
            return original;
        }
        const EngineObject* base = nullptr;
        if constexpr (std::is_base_of_v<EngineObject, T>) {
            base = object;
        } else {
            base = dynamic_cast<const EngineObject*>(object);
        }
        auto it = m_copies.find(base);
        if (it == m_copies.end()) {
            return original;
        }
        return Ref<T>(dynamic_cast<T*>(it->second));
    }

    void Add(const EngineObject& original, EngineObject& copy) { m_copies[&original] = &copy; }

private:
    // Looked up only, never walked, so the unordered order is harmless.
    std::unordered_map<const EngineObject*, EngineObject*> m_copies;
};

}  // namespace engine
