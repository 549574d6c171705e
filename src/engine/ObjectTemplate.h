#pragma once

#include <functional>
#include <string>

#include "engine/Asset.h"

namespace engine {

class GameObject;

// A template for a subtree of scene objects: a builder that fills a fresh root
// (already named "<Name>(Clone)", active, default transform) with children and
// components. `Engine::Instantiate` runs it; hooks (Awake, OnEnable) of the new
// subtree wait until the builder has returned, so no component sees its
// subtree half built.
class ObjectTemplate : public Asset {
public:
    using Builder = std::function<void(GameObject& root)>;

    ObjectTemplate(std::string name, Builder builder) : Asset(std::move(name)), m_builder(std::move(builder)) {}

    void Build(GameObject& root) const {
        if (m_builder) {
            m_builder(root);
        }
    }

private:
    Builder m_builder;
};

}  // namespace engine
