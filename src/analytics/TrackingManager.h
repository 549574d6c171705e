#pragma once

#include <string>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace platform {
class AdvertisingId;
}

namespace analytics {

// Sends the console into the engine log, asks the platform for the advertising
// identifier and keeps the answer (read once, by the first analytics envelope), and
// hands the player's e-mail to the install-attribution SDK once per process. One per
// process: it survives scene changes, and a later one removes its own object.
class TrackingManager final : public shell::BaseComponent {
public:
    explicit TrackingManager(platform::AdvertisingId& advertisingId);

    // The live tracking manager; null before one woke.
    static TrackingManager* Instance();

    // Empty until the platform has answered.
    const std::string& AdId() const { return m_adId; }
    bool AdTrackingEnabled() const { return m_adTrackingEnabled; }

    // Gives the login e-mail to the attribution SDK as its customer user id, once per
    // process: nothing before a login record with an access token exists, nothing
    // after the first success (even when another account logs in later).
    static void SetUserData();

    // Tests: forgets that the customer user id was set.
    static void ResetForTests();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnAdvertisingAnswer(const std::string& id, bool trackingEnabled);

    platform::AdvertisingId& m_advertisingId;
    std::string m_adId;
    bool m_adTrackingEnabled = false;

    static inline engine::Ref<TrackingManager> m_instance;
    static inline bool m_userDataSet = false;
};

}  // namespace analytics
