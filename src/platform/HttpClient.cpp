/*
 * Builds client options from the settings: both timeouts are copied, while the size limit and
 * extra certificates keep their defaults.
 */
#include "platform/HttpClient.h"

#include "platform/Settings.h"

namespace platform {

HttpClientOptions HttpClientOptions::FromSettings(const Settings& settings) {
    HttpClientOptions options;
    options.connectTimeout = settings.httpConnectTimeout;
    options.totalTimeout = settings.httpTotalTimeout;
    return options;
}

}  // namespace platform
