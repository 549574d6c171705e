/*
 * Shows an invitation to the community page and opens that page on request. Build assembles the
 * hidden popup and wires its buttons, while Open and Close switch its visibility together with the
 * back-key action. OpenDiscordLink picks an address from the game tables or the configured
 * fallback, then hands it to the opener kept in the engine's CommunityLink.
 */
#include "shell/DiscordPopup.h"

#include "backend/ServiceAddress.h"
#include "data/GameTables.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "logging/Logger.h"
#include "shell/BackButtonManager.h"
#include "shell/Localize.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace shell {
namespace {

constexpr const char* k_tablesKey = "DiscordUrl";

logging::Logger& Log() { return logging::Logger::Instance(); }

}  // namespace

DiscordPopup::CommunityLink& DiscordPopup::CommunityLinkOf(engine::Engine& engine) {
    return engine.Services().Get<CommunityLink>();
}

bool DiscordPopup::IsHttpsAddress(std::string_view url) {
    for (const char character : url) {
        // Where char is signed, a byte such as 0xC3 would be negative and count as a control
        // character; the cast prevents that.
        const auto byte = static_cast<unsigned char>(character);
        if (byte <= 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return backend::ServiceAddress::IsAcceptable(url, backend::AddressKind::Http, false);
}

std::string DiscordPopup::CommunityAddress(const std::string* tablesUrl, const std::string& configured) {
    // A missing or empty table text falls back silently; only a text that fails the check is
    // logged.
    if (tablesUrl != nullptr && !tablesUrl->empty()) {
        if (IsHttpsAddress(*tablesUrl)) {
            return *tablesUrl;
        }
        // The tables come from the network: only a secure web address leaves the game.
        Log().Warning(std::string("DiscordPopup: the tables' ") + k_tablesKey +
                      " is not an https address; the configured community address is used");
    }
    return configured;
}

void DiscordPopup::Open() {
    if (BackButtonManager* back = BackButtonManager::Instance()) {
        // The stored action holds a weak handle, so pressing back after the popup is destroyed
        // does nothing.
        back->StoreBackAction([self = engine::Ref<DiscordPopup>(this)] {
            if (self) self->Close();
        });
    }
    GetGameObject().SetActive(true);
}

void DiscordPopup::Close() {
    if (BackButtonManager* back = BackButtonManager::Instance()) {
        // Takes off the action that Open stored, so the back key no longer leads to a hidden popup
        // when the close button was used.
        back->RemoveBackAction();
    }
    GetGameObject().SetActive(false);
}

void DiscordPopup::OpenDiscordLink() {
    const CommunityLink& link = CommunityLinkOf(GetEngine());
    // `tablesUrl` points into these tables, so this shared pointer must stay in scope until
    // CommunityAddress has returned its copy.
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    const std::string* tablesUrl = tables->Static.Has() ? tables->Static->FindValue(k_tablesKey) : nullptr;
    const std::string url = CommunityAddress(tablesUrl, link.fallbackUrl);
    if (url.empty()) {
        Log().Warning("DiscordPopup: no community address is configured");
        return;
    }
    if (!link.openUrl) {
        Log().Info("DiscordPopup: would open " + url);
        return;
    }
    link.openUrl(url);
}

DiscordPopup& DiscordPopup::Build(engine::GameObject& root) {
    if (!root.HasUiRect()) {
        root.UiRect();
    }
    PopupLayout::AddCanvas(root);
    root.AddComponent<Localize>();
    PopupLayout::AddDimmer(root);

    engine::GameObject& panel = PopupLayout::Child(root, "IMG_Panel", {}, {900.f, 900.f});
    PopupLayout::AddImage(panel, "", PopupLayout::k_panelColor, true);
    engine::GameObject& logo = PopupLayout::Child(panel, "IMG_Community", {0.f, 270.f}, {220.f, 220.f});
    PopupLayout::AddImage(logo, "icon_community");
    engine::GameObject& title = PopupLayout::Child(panel, "TXT_Title", {0.f, 100.f}, {820.f, 110.f});
    PopupLayout::AddLabel(title, "#community_title", 64.f);
    engine::GameObject& body = PopupLayout::Child(panel, "TXT_Body", {0.f, -70.f}, {780.f, 220.f});
    PopupLayout::AddLabel(body, "#community_body", 44.f);

    // The button's lower edge is at -320 - 80 = -400, which is 50 above the panel's edge at -450.
    engine::GameObject& join = PopupLayout::Child(panel, "BTN_Join", {0.f, -320.f}, {600.f, 160.f});
    engine::Button& joinButton = PopupLayout::AddButton(join, "", SceneTable::k_buttonColor, "#community_join");
    // The centre at 390 plus half of 120 gives 450, half the panel's width, so the button sits
    // flush in the corner.
    engine::GameObject& close = PopupLayout::Child(panel, "BTN_Close", {390.f, 390.f}, {120.f, 120.f});
    engine::Button& closeButton = PopupLayout::AddButton(close, "", PopupLayout::k_cancelColor, "X", 64.f);

    // Added before the clicks are wired, because both handlers are bound to this component.
    DiscordPopup& popup = root.AddComponent<DiscordPopup>();
    PopupLayout::OnClick(&joinButton, popup, &DiscordPopup::OpenDiscordLink);
    PopupLayout::OnClick(&closeButton, popup, &DiscordPopup::Close);
    root.SetActive(false);
    return popup;
}

}  // namespace shell
