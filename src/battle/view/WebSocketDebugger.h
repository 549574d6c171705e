#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/tween/Color.h"
#include "shell/BaseComponent.h"

namespace backend {
class WebSocketWrapper;
}

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace battle {

// The run's PvP channel, asked when needed: null while there is none.
using PvpChannelSource = std::function<backend::WebSocketWrapper*()>;

// The staff-only list of the PvP messages sent and received, one coloured line each,
// dated. Built only into developer builds. The list is never trimmed.
class WebSocketDebugger : public shell::BaseComponent {
public:
    static constexpr engine::Color k_sentColor{0.f, 1.f, 1.f, 1.f};
    static constexpr engine::Color k_ownColor{0.f, 1.f, 0.3f, 1.f};
    static constexpr engine::Color k_rivalColor{1.f, 0.f, 0.f, 1.f};
    static constexpr engine::Color k_statusColor{0.f, 0.f, 1.f, 1.f};

    // Builds the hidden window "WebSocketDebuggerPopup" under `canvas` (a child of a
    // 1080 x 1920 reference canvas): a shade, the title, the scrolling list, a hidden
    // line template and a close button.
    static WebSocketDebugger& Build(engine::GameObject& canvas);

    engine::Ref<engine::GameObject> m_scrollCnt;
    engine::Ref<engine::GameObject> m_txtTemplate;
    engine::Ref<engine::Label> m_title;

    // Listens to the channel `channel` gives now: received texts and sent texts.
    void Init(PvpChannelSource channel);
    void AddSentText(const std::string& pText);
    void AddRecievedText(const std::string& pText);

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    // Unsubscribes from the channel; clears nothing else.
    void OnDestroy() override;

private:
    void AddLine(const std::string& text, engine::Color color);
    void Unsubscribe();

    PvpChannelSource m_channel;
    engine::EventToken m_receivedToken;
    engine::EventToken m_sentToken;
};

}  // namespace battle
