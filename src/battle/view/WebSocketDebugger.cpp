/*
 * Lists PvP traffic in a popup window that is built in code. Build creates the hidden window and
 * stores the references the component needs; Init then subscribes to the channel's received and
 * sent texts. A text is parsed by AddRecievedText or AddSentText, reduced to a short line with a
 * colour and handed to AddLine, which copies the line template into the list. This does not depend
 * on the window being open. Unsubscribe undoes Init, both before another channel is taken and when
 * the component is destroyed.
 */
#include "battle/view/WebSocketDebugger.h"

#include <string>

#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/PVPMessage.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Mask.h"
#include "json/DateTime.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "shell/SceneTable.h"
#include "shell/UiParts.h"

namespace battle {
namespace {

// Above the battle's own canvases and its popups.
constexpr int k_sortingOrder = 40;

// Column first, then row: x 3 and y 1 give "[3,1]", while an absent cell gives empty brackets.
std::string Cell(const std::optional<board::Vector2Integer>& cell) {
    if (!cell) return "[]";
    return "[" + std::to_string(cell->x) + "," + std::to_string(cell->y) + "]";
}

// Compares the message's player with the email of the login record. Without a record or with no
// email the answer is false, so moves are then listed as the rival's. The check for an empty email
// keeps a message with an empty player from passing as our own.
bool IsOwn(const PVPMessage& message) {
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    return record != nullptr && record->Email && !record->Email->empty() && message.currentPlayer == *record->Email;
}

}  // namespace

WebSocketDebugger& WebSocketDebugger::Build(engine::GameObject& canvas) {
    engine::GameObject& root =
        shell::UiParts::Overlay(canvas, "WebSocketDebuggerPopup", k_sortingOrder, {0.f, 0.f, 0.f, 0.8f});

    engine::GameObject& panel = shell::UiParts::Child(root, "Panel", {0.f, 0.f}, {1000.f, 1500.f});
    panel.AddComponent<engine::Image>().SetColor({0.92f, 0.92f, 0.95f, 1.f});
    WebSocketDebugger& debugger = root.AddComponent<WebSocketDebugger>();
    debugger.m_title =
        &shell::UiParts::AddLabel(shell::UiParts::Child(panel, "TXT_Title", {-60.f, 690.f}, {800.f, 80.f}), "", 44.f);
    debugger.m_title->SetColor({0.1f, 0.1f, 0.15f, 1.f});

    engine::GameObject& viewport = shell::UiParts::Child(panel, "Viewport", {0.f, -50.f}, {940.f, 1340.f});
    // Mid grey, where the cyan, green, red and blue lines all read.
    viewport.AddComponent<engine::Image>().SetColor({0.62f, 0.62f, 0.66f, 1.f});
    // Cuts off the lines that outgrow the viewport, which happens sooner or later as the list
    // keeps growing.
    viewport.AddComponent<engine::Mask>();
    engine::GameObject& content = shell::UiParts::Child(viewport, "Content", {0.f, 0.f}, {920.f, 1320.f});
    engine::VerticalLayoutGroup& column = content.AddComponent<engine::VerticalLayoutGroup>();
    column.SetSpacing(8.f);
    column.SetChildAlignment(engine::TextAlignment::Top);
    // Lines keep the template's height of 90 instead of being resized to fit the column. With the
    // spacing of 8 each one starts 98 below the last, so 13 lines (1266) fit into the content's
    // 1320 and a 14th does not.
    column.SetChildControlHeight(false);
    column.SetChildForceExpandHeight(false);
    debugger.m_scrollCnt = content;

    engine::GameObject& line = shell::UiParts::Child(panel, "TXT_Line", {}, {920.f, 90.f});
    engine::Label& text = shell::UiParts::AddLabel(line, "", 32.f);
    // Needed for the "<br>" that AddLine puts between the day and the text.
    text.SetRichText(true);
    text.SetAlignment(engine::TextAlignment::Left);
    line.SetActive(false);
    debugger.m_txtTemplate = line;

    engine::Button& close = shell::UiParts::AddTextButton(panel, "BTN_Close", {430.f, 690.f}, {100.f, 100.f},
                                                          {0.78f, 0.26f, 0.24f, 1.f}, "X", 56.f);
    // The listener holds a Ref, so a click after the window is destroyed finds null. Closing only
    // hides: the subscriptions and the lines stay.
    close.OnClick().AddListener([popup = engine::Ref<engine::GameObject>(root)] {
        if (engine::GameObject* window = popup.Get()) window->SetActive(false);
    });
    root.SetActive(false);
    return debugger;
}

std::unique_ptr<engine::Component> WebSocketDebugger::Clone() const {
    auto copy = std::make_unique<WebSocketDebugger>(*this);
    // The copied tokens stand for the original's subscriptions. If the copy kept them and the
    // channel, destroying it would unsubscribe the original; instead it listens to nothing until
    // its own Init.
    copy->m_channel = {};
    copy->m_receivedToken = {};
    copy->m_sentToken = {};
    return copy;
}

void WebSocketDebugger::RemapReferences(const engine::CloneMap& map) {
    m_scrollCnt = map.Remap(m_scrollCnt);
    m_txtTemplate = map.Remap(m_txtTemplate);
    m_title = map.Remap(m_title);
}

void WebSocketDebugger::Init(PvpChannelSource channel) {
    // Has to run while m_channel still holds the former source, since the old tokens are removed
    // through it. It also keeps a repeated Init from listing each text twice.
    Unsubscribe();
    m_channel = std::move(channel);
    backend::WebSocketWrapper* wrapper = m_channel ? m_channel() : nullptr;
    // The source stays stored but is not asked again later, so Init must be called once more when
    // a channel exists.
    if (wrapper == nullptr) {
        logging::Logger::Instance().Warning("WebSocketDebugger: no PvP channel to listen to");
        return;
    }
    // The listeners capture a Ref instead of this, so a text that arrives after the component is
    // gone is ignored.
    const engine::Ref<WebSocketDebugger> self(*this);
    m_receivedToken = wrapper->OnReceived.Add([self](const std::string& text) {
        if (WebSocketDebugger* debugger = self.Get()) debugger->AddRecievedText(text);
    });
    m_sentToken = wrapper->OnSent.Add([self](const std::string& text) {
        if (WebSocketDebugger* debugger = self.Get()) debugger->AddSentText(text);
    });
}

void WebSocketDebugger::Unsubscribe() {
    backend::WebSocketWrapper* wrapper = m_channel ? m_channel() : nullptr;
    if (wrapper != nullptr) {
        wrapper->OnReceived.Remove(m_receivedToken);
        wrapper->OnSent.Remove(m_sentToken);
    }
    // Reset even when there is no channel, so no old token is used in a later call.
    m_receivedToken = {};
    m_sentToken = {};
}

void WebSocketDebugger::OnDestroy() { Unsubscribe(); }

void WebSocketDebugger::AddSentText(const std::string& pText) {
    PVPClientMessage message;
    // A text that cannot be parsed leaves a warning in the log and no line in the list.
    if (!json::Read(pText, message)) {
        logging::Logger::Instance().Warning("WebSocketDebugger: a sent text that is no client message");
        return;
    }
    AddLine("Sent action: " + message.action, k_sentColor);
}

void WebSocketDebugger::AddRecievedText(const std::string& pText) {
    PVPMessage message;
    if (!json::Read(pText, message)) {
        logging::Logger::Instance().Warning("WebSocketDebugger: a received text that is no server message");
        return;
    }
    // Set before the status is examined, so status messages update the match id too.
    if (engine::Label* title = m_title.Get()) title->SetText("MatchId: " + message.matchid);
    if (message.status != "move" && message.status != "ultimate") {
        AddLine(message.status, k_statusColor);
        return;
    }
    // Our own moves can come back through the channel; they are listed here in addition to the
    // line AddSentText made when they went out.
    const bool own = IsOwn(message);
    std::string text = own ? "(Msg returned) " : "(Enemy msg) ";
    // A move or ultimate without an action still gets a line, filled from a default-constructed
    // one.
    const PVPClientMessage action = message.action.value_or(PVPClientMessage{});
    if (message.status == "move") {
        text += "Move " + Cell(action.orb1) + "  " + Cell(action.orb2);
    } else {
        text += "Ultimate! Alien position: " + std::to_string(action.alienPosition);
    }
    AddLine(text, own ? k_ownColor : k_rivalColor);
}

void WebSocketDebugger::AddLine(const std::string& text, engine::Color color) {
    const engine::GameObject* lineTemplate = m_txtTemplate.Get();
    engine::GameObject* container = m_scrollCnt.Get();
    if (lineTemplate == nullptr || container == nullptr) return;
    engine::GameObject* line = GetEngine().Instantiate(*lineTemplate, container);
    if (line == nullptr) return;
    // The template is kept inactive, so its copy has to be switched on to be seen.
    line->SetActive(true);
    if (engine::Label* label = line->GetComponentInChildren<engine::Label>(true)) {
        // The stamp is the clock's UTC time when the line is added, not a time from the message,
        // cut to its first ten characters.
        const std::string day =
            json::DateTime::FromUnixSeconds(GetEngine().Clock().UtcNowUnixSeconds()).ToString().substr(0, 10);
        label->SetText(day + ": <br>" + text);
        label->SetColor(color);
    }
}

}  // namespace battle
