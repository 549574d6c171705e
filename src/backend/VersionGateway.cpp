/*
 * Asks the gateway which services this application version should use and acts on the answer. A
 * refusal or an unusable answer leads to the update scene; a usable one sets the backend addresses
 * and then calls onReady.
 */
#include "backend/VersionGateway.h"

#include <string>

#include "backend/Constants.h"
#include "backend/WebRequestHelper.h"
#include "engine/Engine.h"
#include "logging/Logger.h"

namespace backend {
namespace {

void LoadUpdateScene() {
    WebRequestHelper* helper = WebRequestHelper::Instance();
    // The helper's engine is preferred, with the current one as fallback; when neither exists, no
    // scene is loaded.
    engine::Engine* engine = helper != nullptr ? &helper->GetEngine() : engine::Engine::Current();
    if (engine != nullptr) {
        engine->Scenes().LoadSceneAsync(VersionGateway::k_updateScene, engine::LoadSceneMode::Single);
    }
}

}  // namespace

platform::HttpRequestId VersionGateway::Ask(std::string_view gatewayUrl, std::string_view applicationVersion,
                                            bool allowLoopbackHttp, std::function<void()> onReady) {
    std::string url = std::string(gatewayUrl) + "/version/" + std::string(applicationVersion);
    return WebRequestHelper::GET_COMPLETE_URL(
        url, {},
        [allowLoopbackHttp, onReady = std::move(onReady)](bool error, std::string answer, std::int64_t) {
            if (error) {
                // On a failed request neither the scene nor onReady is touched; the error
                // behaviour passed with the request covers this case.
                return;
            }
            logging::Logger& log = logging::Logger::Instance();
            log.Info("Gateway answer: " + answer);
            if (answer == k_refused) {
                log.Warning("The gateway asks for an update of this version");
                LoadUpdateScene();
                return;
            }
            // SetBackend has to succeed before onReady runs, so the continuation starts with the
            // addresses already set.
            if (!Constants::SetBackend(answer, allowLoopbackHttp)) {
                log.Warning("The gateway's answer names no usable services: " + answer);
                LoadUpdateScene();
                return;
            }
            if (onReady) {
                onReady();
            }
        },
        WebRequestHelper::WebRequestErrorBehaviour::RESTART_APP);
}

}  // namespace backend
