#pragma once

#include <memory>

#include "engine/LifetimeToken.h"
#include "platform/AdvertSdk.h"

namespace engine {
class Engine;
}

namespace platform {

// The desktop build has no advert network: the SDK starts, and every load fails with
// "no fill" (204), so no advert is ever ready.
class DesktopAdvertSdk final : public AdvertSdk {
public:
    static constexpr int k_noFill = 204;

    explicit DesktopAdvertSdk(engine::Engine& engine) : m_engine(engine) {}

    void SetSdkKey(const std::string&) override {}
    void InitializeSdk() override;
    bool IsRewardedAdReady(const std::string&) const override { return false; }
    void LoadRewardedAd(const std::string& unitId) override;
    void ShowRewardedAd(const std::string&) override {}

private:
    engine::Engine& m_engine;
    engine::LifetimeToken m_lifetime;
};

}  // namespace platform
