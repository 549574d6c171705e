/*
 * Reports the failed initialisation from a posted callback, skipped once the store is gone; the
 * listener is captured by reference, so it must still exist when that callback runs.
 */
#include "platform/DesktopStore.h"

#include "engine/Engine.h"

namespace platform {

void DesktopStore::Initialize(const std::vector<std::string>&, StoreListener& listener) {
    engine::LifetimeWatch alive = m_lifetime.Watch();
    m_engine.Post([alive, &listener] {
        if (alive.Alive()) {
            listener.OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        }
    });
}

}  // namespace platform
