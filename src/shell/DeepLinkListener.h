#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/ObjectTemplate.h"
#include "platform/AttributionSdk.h"

namespace engine {
class GameObject;
}

namespace shell {

// Receives the attribution SDK's conversion and app-open data on an object kept
// for the whole run, so a link delivered during start-up waits in the
// DeepLinkManager; and shows the already-claimed notice when a claim comes back
// refused.
class DeepLinkListener final : public engine::Component {
public:
    static constexpr int k_noticeSortingOrder = 10000;
    static constexpr std::string_view k_alreadyClaimedBody = "The reward you are trying to open is already claimed";
    static constexpr std::string_view k_alreadyClaimedTitle = "Reward already claimed";
    static constexpr std::string_view k_alreadyClaimedAccept = "ok";

    // One showing of the shared message popup: texts ("" for none) and actions
    // (empty for none), as the popup's own ShowGenericNotification takes them.
    struct Notification {
        std::string body;
        std::string title;
        std::string acceptText;
        std::function<void()> accept;
        std::string cancelText;
        std::function<void()> cancel;
    };
    // Fills a fresh instance of `m_notificationPopup`.
    using NotificationShower = std::function<void(engine::GameObject& popup, const Notification& notification)>;

    // Puts a listener on `keptObject` (an object that survives scene loads),
    // subscribed to the SDK's four callbacks at once. The notice is the shared
    // message popup.
    static DeepLinkListener& AddTo(engine::GameObject& keptObject, std::shared_ptr<platform::AttributionSdk> sdk);

    // The message popup the notice is made from, and how an instance is filled.
    std::shared_ptr<const engine::ObjectTemplate> m_notificationPopup;
    NotificationShower m_showNotification;

    // The SDK's callbacks; none lets an exception out.
    void OnConversionDataSuccess(const platform::AttributionSdk::AttributionData& data);
    void OnConversionDataFail(const std::string& error);
    void OnAppOpenAttribution(const platform::AttributionSdk::AttributionData& data);
    void OnAppOpenAttributionFailure(const std::string& error);

    // The notice shown, if any: made in the active scene.
    engine::GameObject* LastNotice() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Subscribe(std::shared_ptr<platform::AttributionSdk> sdk);
    void ParseDeeplinkData(const platform::AttributionSdk::AttributionData& data, bool deferred);
    void ShowAlreadyClaimed();

    std::shared_ptr<platform::AttributionSdk> m_sdk;
    engine::EventToken m_conversionToken;
    engine::EventToken m_conversionFailToken;
    engine::EventToken m_appOpenToken;
    engine::EventToken m_appOpenFailToken;
    engine::EventToken m_alreadyClaimedToken;
    engine::Ref<engine::GameObject> m_lastNotice;
};

}  // namespace shell
