#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/LifetimeToken.h"
#include "platform/AdvertSdk.h"

namespace engine {
class Engine;
}

namespace platform {

// Scriptable advert SDK for tests: initialises, loads, fails and shows when the test
// says so; every notification is posted to the engine (next frame).
class FakeAdvertSdk final : public AdvertSdk {
public:
    enum class ShowEvent { Displayed, Clicked, Reward, Hidden, DisplayFailed };

    explicit FakeAdvertSdk(engine::Engine& engine) : m_engine(engine) {}

    void SetSdkKey(const std::string& key) override { m_sdkKey = key; }
    void InitializeSdk() override { ++m_initializeCalls; }
    bool IsRewardedAdReady(const std::string& unitId) const override { return m_ready && unitId == m_loadedUnit; }
    void LoadRewardedAd(const std::string& unitId) override { m_loads.push_back(unitId); }
    void ShowRewardedAd(const std::string& unitId) override;

    // Script.
    void FinishInitialization();
    void FinishLoad();
    void FailLoad(int errorCode);
    // The notifications of the advert on screen, in order.
    void Play(std::vector<ShowEvent> events);

    const std::string& SdkKey() const { return m_sdkKey; }
    int InitializeCalls() const { return m_initializeCalls; }
    const std::vector<std::string>& Loads() const { return m_loads; }
    const std::vector<std::string>& Shows() const { return m_shows; }

private:
    void Later(std::function<void()> work);

    engine::Engine& m_engine;
    engine::LifetimeToken m_lifetime;
    std::string m_sdkKey;
    int m_initializeCalls = 0;
    bool m_ready = false;
    std::string m_loadedUnit;
    std::vector<std::string> m_loads;
    std::vector<std::string> m_shows;
};

}  // namespace platform
