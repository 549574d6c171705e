#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/BaseComponent.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace shell {

// The community popup: a short invitation and a button that opens the
// game's community page in the system browser. The device back key closes it.
class DiscordPopup : public BaseComponent {
public:
    // How the page is opened (one per engine, set by the app): the settings'
    // community address, used when the game tables give none, and the URL
    // opener. Without an opener the address is only logged.
    struct CommunityLink {
        std::string fallbackUrl;
        std::function<void(const std::string& url)> openUrl;
    };
    static CommunityLink& CommunityLinkOf(engine::Engine& engine);

    // The address to open: the tables' "DiscordUrl" when it is an https
    // address, otherwise the configured one (empty: there is none).
    // `tablesUrl` is null when the tables have no such text.
    static std::string CommunityAddress(const std::string* tablesUrl, const std::string& configured);
    // "https://" with a host, and no blank or control character anywhere.
    static bool IsHttpsAddress(std::string_view url);

    void Open();
    void Close();
    void OpenDiscordLink();

    // Fills `root` (an object of the scene that shows the popup) with its own
    // canvas, a dimmed backdrop and a 900 x 900 panel: title, text, the
    // 600 x 160 "join" button and a 120 x 120 close button in the corner.
    // The popup starts hidden.
    static DiscordPopup& Build(engine::GameObject& root);
};

}  // namespace shell
