/*
 * Sends a push-token registration as a JSON POST through whichever HTTP client is available, and
 * reports whether a request was handed over, not whether the service took it.
 */
#include "backend/Messaging.h"

#include "backend/WebRequestHelper.h"
#include "engine/Engine.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "platform/HttpClient.h"

namespace backend {

Messaging::Config& Messaging::ConfigOf(engine::Engine& engine) { return engine.Services().Get<Config>(); }

bool Messaging::SendToken(const std::string& id, const std::string& provider, const std::string& token) {
    engine::Engine* engine = engine::Engine::Current();
    const Config* config = engine ? engine->Services().Find<Config>() : nullptr;
    platform::HttpClient* client = config ? config->client : nullptr;
    // A client set in Config wins and the request helper's is the fallback. The fallback is also
    // tried without a Config, but the send is then still refused because the address is unknown.
    if (client == nullptr) {
        WebRequestHelper* helper = WebRequestHelper::Instance();
        client = helper ? &helper->Client() : nullptr;
    }
    if (config == nullptr || config->serviceAddress.empty() || client == nullptr) {
        logging::Logger::Instance().Warning("Messaging: no push-token service; the " + provider +
                                            " token is not registered");
        return false;
    }
    const std::string body = json::Write(PushTokenRegistration{id, provider, token});
    // The empty callback drops the answer, whatever its status.
    client->Send(platform::HttpRequest::PostJson(config->serviceAddress + "/update-token", body),
                 [](platform::HttpResponse) {});
    return true;
}

}  // namespace backend
