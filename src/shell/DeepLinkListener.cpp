/*
 * Passes links from the attribution SDK to the engine's DeepLinkManager, and puts up a notice when
 * that manager reports a claim that was not granted. AddTo builds the component and hooks the four
 * SDK events at once, while the hook on the manager waits for Start. Both success callbacks go
 * through ParseDeeplinkData, which stores a readable link as the pending one; the failure
 * callbacks only log. Nothing is claimed here: the link waits until ConsumeLastDeepLink runs.
 * OnDestroy takes back the subscriptions on both sides.
 */
#include "shell/DeepLinkListener.h"

#include <exception>
#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Canvas.h"
#include "logging/Console.h"
#include "logging/Logger.h"
#include "shell/DeepLinkManager.h"
#include "shell/GenericNotificationPopup.h"

namespace shell {
namespace {

using AttributionData = platform::AttributionSdk::AttributionData;

// The tags under which each SDK callback's text is logged.
constexpr std::string_view k_conversionTag = "[Attribution] conversion data: ";
constexpr std::string_view k_conversionFailTag = "[Attribution] conversion data failed: ";
constexpr std::string_view k_appOpenTag = "[Attribution] app-open attribution: ";
constexpr std::string_view k_appOpenFailTag = "[Attribution] app-open attribution failed: ";

logging::Logger& Log() { return logging::Logger::Instance(); }

// Runs one SDK callback; whatever goes wrong stays inside it.
template <class Work>
void Guarded(const char* what, Work&& work) {
    try {
        work();
    } catch (const std::exception& error) {
        // `what` names the callback, since the same handlers serve all four of them.
        Log().Exception(std::string("DeepLinkListener: ") + what + " failed: " + error.what());
    } catch (...) {
        // Something thrown that is not a std::exception carries no readable text, so only the
        // callback's name is logged.
        Log().Exception(std::string("DeepLinkListener: ") + what + " failed");
    }
}

}  // namespace

DeepLinkListener& DeepLinkListener::AddTo(engine::GameObject& keptObject,
                                          std::shared_ptr<platform::AttributionSdk> sdk) {
    DeepLinkListener& listener = keptObject.AddComponent<DeepLinkListener>();
    // The popup template and its filler are set before Subscribe, so they are in place by the time
    // a callback can arrive.
    listener.m_notificationPopup = GenericNotificationPopup::MakeTemplate();
    listener.m_showNotification = [](engine::GameObject& popup, const Notification& notification) {
        if (auto* message = popup.GetComponentInChildren<GenericNotificationPopup>(true)) {
            // Body comes before title, as in Notification. Both are strings, so swapping them
            // would still compile.
            message->ShowGenericNotification(notification.body, notification.title, notification.acceptText,
                                             notification.accept, notification.cancelText, notification.cancel);
        }
    };
    listener.Subscribe(std::move(sdk));
    return listener;
}

void DeepLinkListener::Subscribe(std::shared_ptr<platform::AttributionSdk> sdk) {
    // Sharing ownership keeps the SDK alive until OnDestroy can remove the tokens from the same
    // object. With a null SDK nothing is subscribed, and OnDestroy skips that part.
    m_sdk = std::move(sdk);
    if (!m_sdk) return;
    // Through a weak handle: the SDK may outlive a listener whose teardown never ran.
    const engine::Ref<DeepLinkListener> self(*this);
    // Each handler holds its own copy of `self` and asks it again on every call, so an event that
    // arrives after the listener is gone does nothing.
    m_conversionToken = m_sdk->OnConversionDataSuccess.Add([self](const AttributionData& data) {
        if (DeepLinkListener* listener = self.Get()) listener->OnConversionDataSuccess(data);
    });
    m_conversionFailToken = m_sdk->OnConversionDataFail.Add([self](const std::string& error) {
        if (DeepLinkListener* listener = self.Get()) listener->OnConversionDataFail(error);
    });
    m_appOpenToken = m_sdk->OnAppOpenAttribution.Add([self](const AttributionData& data) {
        if (DeepLinkListener* listener = self.Get()) listener->OnAppOpenAttribution(data);
    });
    m_appOpenFailToken = m_sdk->OnAppOpenAttributionFailure.Add([self](const std::string& error) {
        if (DeepLinkListener* listener = self.Get()) listener->OnAppOpenAttributionFailure(error);
    });
}

void DeepLinkListener::Start() {
    const engine::Ref<DeepLinkListener> self(*this);
    // Of makes the manager when there is none yet, so it need not exist before this listener
    // starts.
    m_alreadyClaimedToken = DeepLinkManager::Of(GetEngine()).OnAlreadyClaimed.Add([self] {
        if (DeepLinkListener* listener = self.Get()) listener->ShowAlreadyClaimed();
    });
}

void DeepLinkListener::OnDestroy() {
    // Find, not Of: teardown must not create a new manager just to remove a token from it.
    if (DeepLinkManager* manager = GetEngine().Services().Find<DeepLinkManager>()) {
        manager->OnAlreadyClaimed.Remove(m_alreadyClaimedToken);
    }
    if (m_sdk) {
        m_sdk->OnConversionDataSuccess.Remove(m_conversionToken);
        m_sdk->OnConversionDataFail.Remove(m_conversionFailToken);
        m_sdk->OnAppOpenAttribution.Remove(m_appOpenToken);
        m_sdk->OnAppOpenAttributionFailure.Remove(m_appOpenFailToken);
    }
}

void DeepLinkListener::OnConversionDataSuccess(const AttributionData& data) {
    Guarded("conversion data", [&] {
        // Logged before parsing, so the received data is on record even when the link is refused.
        // Building the text happens inside Guarded too, so a failure there is also caught.
        Log().Info(std::string(k_conversionTag) + json::Write(data));
        ParseDeeplinkData(data, true);
    });
}

void DeepLinkListener::OnConversionDataFail(const std::string& error) {
    // A failure brings no link, so the pending one stays as it was.
    Guarded("conversion failure", [&] { Log().Info(std::string(k_conversionFailTag) + error); });
}

void DeepLinkListener::OnAppOpenAttribution(const AttributionData& data) {
    Guarded("app-open attribution", [&] {
        Log().Info(std::string(k_appOpenTag) + json::Write(data));
        ParseDeeplinkData(data, false);
    });
}

void DeepLinkListener::OnAppOpenAttributionFailure(const std::string& error) {
    Guarded("app-open failure", [&] { Log().Info(std::string(k_appOpenFailTag) + error); });
}

// `deferred` changes only the word in the console line; both kinds of link share the manager's
// single slot. For example, a "link" of "game:open?action=prize&id=7" becomes a pending link with
// action "prize", id "7" and no meta.
void DeepLinkListener::ParseDeeplinkData(const AttributionData& data, bool deferred) {
    logging::Console::WriteLine(std::string("Parsing ") + (deferred ? "Deferred" : "Direct") +
                                " Deeplink: " + json::Write(data));
    const std::string* text = data.FindValue("link");
    // Data without a "link" entry is not treated as an error, and the pending link is kept.
    if (text == nullptr) return;
    std::string why;
    std::optional<OnDeepLink> link = OnDeepLink::Parse(*text, &why);
    if (!link) {
        // The link waiting, if any, is still the one to claim.
        Log().Warning("DeepLinkListener: deep link dropped, " + why);
        return;
    }
    // Reached only by a link that parsed. Its action is not looked at here; ConsumeLastDeepLink
    // decides whether it is claimed.
    DeepLinkManager::Of(GetEngine()).SetPendingDeepLink(std::move(*link));
}

void DeepLinkListener::ShowAlreadyClaimed() {
    if (!m_notificationPopup) {
        Log().Error("DeepLinkListener: no message popup to show the already-claimed notice with");
        return;
    }
    // The new instance is sorted and filled first and activated last.
    engine::GameObject& popup = GetEngine().Instantiate(*m_notificationPopup);
    if (engine::Canvas* canvas = popup.GetComponentInChildren<engine::Canvas>(true)) {
        // A high order draws the notice above canvases that have a lower one.
        canvas->SetSortingOrder(k_noticeSortingOrder);
    }
    if (m_showNotification) {
        // The notice has an accept text but no cancel text, and both actions are empty functions.
        m_showNotification(popup, Notification{std::string(k_alreadyClaimedBody), std::string(k_alreadyClaimedTitle),
                                               std::string(k_alreadyClaimedAccept), {}, std::string(), {}});
    }
    popup.SetActive(true);
    m_lastNotice = engine::Ref<engine::GameObject>(popup);
}

// Null before the first notice, and again once the latest popup has been destroyed, because the
// handle does not keep it alive.
engine::GameObject* DeepLinkListener::LastNotice() const { return m_lastNotice.Get(); }

}  // namespace shell
