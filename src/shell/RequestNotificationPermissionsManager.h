#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Label;
class ObjectTemplate;
class Toggle;
}  // namespace engine

namespace platform {
class Preferences;
}

namespace shell {

// The notification opt-in popup, made for one question and destroyed when it
// closes. Cancelling with "don't ask again" on stores 1 under the trigger,
// which the callers read before they ask again.
class RequestNotificationPermissionsManager : public BaseComponent {
public:
    static constexpr const char* k_templateName = "RequestNotificationPermissions";
    // The name of the notification layer in the cancel action, always this word.
    static constexpr std::string_view k_layerName = "localnotificationsmanager";

    // Where the opt-out is stored (one per engine, set by the app). Without
    // preferences the opt-out holds for nothing and is logged.
    struct OptOutStore {
        platform::Preferences* preferences = nullptr;
    };
    static OptOutStore& OptOutStoreOf(engine::Engine& engine);

    // "popup.requestnotification.localnotificationsmanager.cancel.True" or ".False".
    static std::string CancelAction(bool askAgainToggleOn);

    // Fills the title and body (keys, translated) and shows the popup with the
    // toggle off. `pOnClose` replaces the close callback only when given.
    void Init(const std::string& pTitle, const std::string& pBody, const std::string& pTrigger,
              std::function<void()> pOnClose = {});
    // Asks the notification layer for permission; the popup stays open.
    void RequestAuthorization();
    // Reports the cancel, keeps the opt-out when asked to, and closes.
    void OnCancel();
    // Runs the close callback and destroys the popup.
    void ClosePopup();

    const std::string& Trigger() const { return m_trigger; }

    // The template: its own canvas, a dimmed backdrop and a 900 x 940 panel
    // with title, body, the "don't ask again" toggle and two 360 x 150 buttons
    // (cancel left, accept right).
    static std::shared_ptr<engine::ObjectTemplate> MakeTemplate();
    static void Build(engine::GameObject& root);

    engine::Ref<engine::Label> m_titleTxt;
    engine::Ref<engine::Label> m_bodyTxt;
    engine::Ref<engine::Button> m_acceptButton;
    engine::Ref<engine::Button> m_cancelButton;
    engine::Ref<engine::Toggle> m_askAgainToggle;
    std::function<void()> OnClose;

protected:
    void Start() override;
    void DeclareAssetFields(AssetFields& fields) override;

private:
    std::string m_trigger;
};

}  // namespace shell
