#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineObject.h"

namespace engine {

class Engine;
class GameObject;

// A loaded scene: a name and its root objects in order. Scenes are made and
// freed by the SceneManager; hold a Ref<Scene> across frames.
class Scene final : public EngineObject {
public:
    ~Scene() override;
    Scene(const Scene&) = delete;

    const std::string& Name() const { return m_name; }
    // False once its unload has begun.
    bool IsLoaded() const { return m_loaded; }
    // The scene of the objects kept across single loads ("don't destroy on load").
    bool IsPersistent() const { return m_persistent; }
    Engine& GetEngine() const { return *m_engine; }

    // A snapshot, in order.
    std::vector<GameObject*> RootObjects() const;
    std::size_t RootCount() const { return m_roots.size(); }
    // A new last root object of this scene.
    GameObject& CreateObject(std::string name);

private:
    friend class Engine;
    friend class GameObject;
    friend class SceneManager;

    Scene(Engine& engine, std::string name, bool persistent);

    Engine* m_engine;
    std::string m_name;
    bool m_persistent;
    bool m_loaded = true;
    bool m_building = false;  // its builder is running: no hooks yet
    std::vector<std::unique_ptr<GameObject>> m_roots;
};

}  // namespace engine
