#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "logging/Logger.h"

namespace backend {

// Calls a caller's callback (when there is one), logging instead of letting an
// exception through: a completion that throws must not stop the frame loop,
// nor the bookkeeping that follows it. `owner` and `what` name it in the log.
template <class Callable, class... Args>
void CallGuarded(std::string_view owner, const char* what, const Callable& callable, Args&&... args) {
    if (!callable) {
        return;
    }
    try {
        callable(std::forward<Args>(args)...);
    } catch (const std::exception& exception) {
        logging::Logger::Instance().Exception(std::string(owner) + ": " + what + " threw: " + exception.what());
    } catch (...) {
        logging::Logger::Instance().Exception(std::string(owner) + ": " + what + " threw");
    }
}

}  // namespace backend
