#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class Camera;
class GameObject;
class Label;
class ObjectTemplate;
}  // namespace engine

namespace shell {

// The shared message popup: a body, an optional title and up to two buttons
// (accept, cancel), each with an optional action. Callers instantiate it from
// its template and show it once; its actions are replaced at each showing.
class GenericNotificationPopup : public engine::Component {
public:
    using Action = std::function<void()>;

    static constexpr const char* k_templateName = "GenericNotificationPopup";

    // Texts are localisation keys or plain texts; "" stands for none and hides
    // the title or that button. Either action may be empty.
    void ShowGenericNotification(const std::string& body, const std::string& tittle, const std::string& acceptText,
                                 Action accept, const std::string& cancelText, Action cancel);
    // `camera` becomes the world camera of the popup's canvas.
    void SetCamera(engine::Camera* camera);
    void Show(bool show);

    // With an action the button runs it and the popup stays (the action
    // decides); without one the popup hides itself. Both play the click.
    void AcceptListener();
    void CancelListener();

    // The template: the popup's own canvas over the whole screen, a dimmed
    // backdrop, a 900 x 760 panel with the title strip, the body and a row of
    // two 400 x 150 buttons (cancel left, accept right).
    static std::shared_ptr<engine::ObjectTemplate> MakeTemplate();
    static void Build(engine::GameObject& root);

    engine::Ref<engine::GameObject> m_parent;
    engine::Ref<engine::Label> m_titleTxt;
    engine::Ref<engine::Label> m_bodyTxt;
    engine::Ref<engine::Button> m_acceptButton;
    engine::Ref<engine::Button> m_cancelButton;

protected:
    void Awake() override;

private:
    // Binds the two buttons to their handlers, once in the popup's life.
    void BindButtons();
    void RunOrHide(const Action& buttonAction);

    Action m_acceptAction;
    Action m_cancelAction;
    bool m_buttonsBound = false;
};

}  // namespace shell
