#pragma once

#include <memory>

#include "engine/EngineObject.h"
#include "engine/Ref.h"

namespace backend {

// Whose completion a queued command carries. Once the caller is gone (a screen
// closed, an owner freed), its completion is skipped; the queue's own work around
// it (ending the input block) still runs. The default caller is never gone.
class CommandCaller {
public:
    CommandCaller() = default;
    // A scene object or component: gone once the engine has freed it.
    CommandCaller(engine::EngineObject& object) : m_object(&object), m_bound(true) {}
    // A plain owner: gone once the last shared owner has let go.
    explicit CommandCaller(std::weak_ptr<const void> lifetime) : m_lifetime(std::move(lifetime)), m_bound(true) {}

    bool IsGone() const {
        if (!m_bound) {
            return false;
        }
        return m_object.Get() == nullptr && m_lifetime.expired();
    }

private:
    engine::Ref<engine::EngineObject> m_object;
    std::weak_ptr<const void> m_lifetime;
    bool m_bound = false;
};

}  // namespace backend
