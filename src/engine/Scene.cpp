/*
 * Owns a scene's root objects and hands out their list as a copy, which stays unchanged while
 * roots come and go.
 */
#include "engine/Scene.h"

#include "engine/Engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, bool persistent) : m_engine(&engine), m_name(std::move(name)), m_persistent(persistent) {}

// The roots go while the scene's other members still exist.
Scene::~Scene() { m_roots.clear(); }

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> result;
    result.reserve(m_roots.size());
    for (const auto& root : m_roots) {
        result.push_back(root.get());
    }
    return result;
}

GameObject& Scene::CreateObject(std::string name) { return m_engine->MakeObject(std::move(name), *this, nullptr); }

}  // namespace engine
