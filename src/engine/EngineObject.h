#pragma once

#include <memory>

#include "engine/ObjectRegistry.h"

namespace engine {

// Base of everything a weak handle (`Ref<T>`) can point at: scene objects,
// components, scenes and routines. The engine registers an object when it takes
// it over and unregisters it when it frees it; from then on every handle to it
// reads null.
class EngineObject {
public:
    virtual ~EngineObject();

    EngineObject& operator=(const EngineObject&) = delete;

    // Unique within one engine; 0 until the engine has taken the object over.
    int InstanceId() const { return m_instanceId; }
    bool IsRegistered() const { return m_handle.IsValid(); }
    ObjectHandle Handle() const { return m_handle; }
    const std::shared_ptr<ObjectRegistry>& Registry() const { return m_registry; }

protected:
    EngineObject() = default;
    // A copy is a new object: it shares nothing of the original's identity.
    EngineObject(const EngineObject&) {}

private:
    friend class Engine;
    friend class RoutineScheduler;
    friend class SceneManager;

    void RegisterWith(std::shared_ptr<ObjectRegistry> registry);
    void Unregister();

    std::shared_ptr<ObjectRegistry> m_registry;
    ObjectHandle m_handle;
    int m_instanceId = 0;
};

}  // namespace engine
