/*
 * Logs the address at info level and opens nothing.
 */
#include "platform/UrlOpener.h"

#include "logging/Logger.h"

namespace platform {

void DesktopUrlOpener::Open(const std::string& url) { logging::Logger::Instance().Info("Would open " + url); }

}  // namespace platform
