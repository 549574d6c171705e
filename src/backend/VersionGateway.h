#pragma once

#include <functional>
#include <string_view>

#include "platform/HttpClient.h"

namespace backend {

// The first request of every start: asks the version gateway whether this
// version may run and where the other services are.
class VersionGateway {
public:
    static constexpr std::string_view k_updateScene = "Update";
    static constexpr std::string_view k_refused = "KO";

    // GET `gatewayUrl` + "/version/" + `applicationVersion`, no headers, behaviour
    // RESTART_APP (a failed request loads "Error" and nothing more happens here).
    // The answer is logged. "KO", or an answer Constants::SetBackend refuses,
    // loads the forced-update scene "Update" alone; otherwise the addresses are
    // in Constants and `onReady` runs.
    static platform::HttpRequestId Ask(std::string_view gatewayUrl, std::string_view applicationVersion,
                                       bool allowLoopbackHttp, std::function<void()> onReady);
};

}  // namespace backend
