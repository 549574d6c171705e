#include "platform/DesktopStore.h"

#include "engine/Engine.h"

namespace platform {

void DesktopStore::Initialize(const std::vector<std::string>&, StoreListener& listener) {
    std::weak_ptr<int> alive = m_alive;
    m_engine.Post([alive, &listener] {
        if (alive.lock()) {
            listener.OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        }
    });
}

}  // namespace platform
