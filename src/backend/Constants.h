#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace backend {

// The base addresses of the backend's services, taken from the version
// gateway's answer at every start and read for the rest of the run. Each is
// absent until an answer has named it, and is kept exactly as received: request
// paths (which all begin with "/") are appended to it directly. Main loop only.
class Constants {
public:
    // Applies a gateway answer other than "KO": a JSON object whose "login",
    // "props", "aeon", "pvp" and "friends" members are texts; other members are
    // ignored. The first four are required: a text that is no such object, or a
    // required address that is missing or insecure (ServiceAddress), is logged
    // and answers false, and every address stays as it was. A missing or
    // insecure "friends" is logged and dropped, and the answer is still true. Plain http / ws to the loopback host passes
    // only with `allowLoopbackHttp` (the setting of the same name).
    static bool SetBackend(std::string_view answer, bool allowLoopbackHttp = false);

#if KARVO_DEVTOOLS
    // Every service on the development services of this machine: login over http
    // port 4900, tables 4800, matchmaking 5300, friends 5800, the PvP channel at
    // ws port 5200, path "/ws".
    static void SetBackendLocal();
#endif

    // True when `text` is a JSON object whose "version" is "0.0.1"; a text that
    // cannot be read so logs "Cannot read backend version" with the reason.
    static bool IsValidVersion(std::string_view text);

    // Login requests, the command queue, mail, tables version, live-ops, tracking.
    static const std::optional<std::string>& LoginURL() { return m_loginURL; }
    // Game tables and texts.
    static const std::optional<std::string>& PropsURL() { return m_propsURL; }
    static const std::optional<std::string>& MatchmakingURL() { return m_matchmakingURL; }
    // A WebSocket address; the channel is this + "/" + the player's e-mail.
    static const std::optional<std::string>& PVPwsURL() { return m_PVPwsURL; }
    // Kept; no request reads it.
    static const std::optional<std::string>& FriendsURL() { return m_FriendsURL; }

    // Forgets every address, as at the start of a run.
    static void Clear();

private:
    static inline std::optional<std::string> m_loginURL;
    static inline std::optional<std::string> m_propsURL;
    static inline std::optional<std::string> m_matchmakingURL;
    static inline std::optional<std::string> m_PVPwsURL;
    static inline std::optional<std::string> m_FriendsURL;
};

}  // namespace backend
