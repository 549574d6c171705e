#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class Label;
class ObjectTemplate;
}  // namespace engine

namespace shell {

// A plain yes/no question. Its buttons only run the callbacks of the latest
// showing; the callers hide the popup themselves.
class ConfirmationPopup : public BaseComponent {
public:
    using Callback = std::function<void()>;

    static constexpr const char* k_templateName = "ConfirmationPopup";

    // Shows the popup with these callbacks. `popupText` is shown as it is (not
    // translated); "" keeps the text of the previous showing.
    void ShowPopup(const std::string& popupText, Callback okCallback, Callback cancelCallback);
    // Drops every listener of both buttons, then binds each to its callback;
    // a button without one does nothing.
    void RegisterButtonCallbacks(Callback okCallback, Callback cancelCallback);

    // The template: its own canvas, a dimmed backdrop, an 860 x 560 panel with
    // the question and two 340 x 140 buttons (cancel left, OK right).
    static std::shared_ptr<engine::ObjectTemplate> MakeTemplate();
    static void Build(engine::GameObject& root);

    engine::Ref<engine::Label> m_popupText;
    engine::Ref<engine::Button> m_okButton;
    engine::Ref<engine::Button> m_cancelButton;

protected:
    void DeclareAssetFields(AssetFields& fields) override;
};

}  // namespace shell
