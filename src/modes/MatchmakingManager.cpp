#include "modes/MatchmakingManager.h"

#include "backend/WebSocketWrapper.h"
#include "platform/WebSocketBeastClient.h"

namespace modes {
namespace {

std::unique_ptr<backend::WebSocketWrapper>& Holder() {
    static std::unique_ptr<backend::WebSocketWrapper> wrapper;
    return wrapper;
}

}  // namespace

backend::WebSocketWrapper& MatchmakingManager::WebSocketWrapper() {
    std::unique_ptr<backend::WebSocketWrapper>& wrapper = Holder();
    if (!wrapper)
        wrapper = std::make_unique<backend::WebSocketWrapper>(std::make_unique<platform::WebSocketBeastClient>());
    return *wrapper;
}

void MatchmakingManager::ResetWebSocketWrapper() { Holder().reset(); }

}  // namespace modes
