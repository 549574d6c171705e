/*
 * Ties an object to its registry entry, which is withdrawn by the destructor at the latest.
 */
#include "engine/EngineObject.h"

namespace engine {

EngineObject::~EngineObject() { Unregister(); }

void EngineObject::RegisterWith(std::shared_ptr<ObjectRegistry> registry) {
    if (m_handle.IsValid() || !registry) {
        return;
    }
    m_registry = std::move(registry);
    m_handle = m_registry->Register(*this);
    m_instanceId = m_registry->NextInstanceId();
}

void EngineObject::Unregister() {
    if (m_registry && m_handle.IsValid()) {
        m_registry->Unregister(m_handle);
    }
    // Cleared so that a second call, such as the destructor's, does nothing.
    m_handle = {};
}

}  // namespace engine
