#pragma once

#include <memory>

#include "engine/LifetimeToken.h"
#include "platform/Store.h"

namespace engine {
class Engine;
}

namespace platform {

// The desktop build has no store: initialisation always fails with
// PurchasingUnavailable (on the next frame), so store-priced packs stay hidden.
class DesktopStore final : public Store {
public:
    explicit DesktopStore(engine::Engine& engine) : m_engine(engine) {}

    void Initialize(const std::vector<std::string>& productIds, StoreListener& listener) override;
    std::optional<StoreProduct> FindProduct(const std::string&) const override { return std::nullopt; }
    void InitiatePurchase(const std::string&) override {}

private:
    engine::Engine& m_engine;
    engine::LifetimeToken m_lifetime;
};

}  // namespace platform
