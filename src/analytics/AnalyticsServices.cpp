/*
 * Holds one process-wide set of services and wraps the reads, so that an entry not installed gives
 * null, false or an empty text.
 */
#include "analytics/AnalyticsServices.h"

#include "platform/AttributionSdk.h"

namespace analytics {
namespace {

// Built on first use, so a read before Install finds an empty set.
AnalyticsServices& Installed() {
    static AnalyticsServices services;
    return services;
}

}  // namespace

// Replaces the whole set: a member left unset in the argument also clears the one installed
// before.
void AnalyticsServices::Install(AnalyticsServices services) { Installed() = std::move(services); }

const AnalyticsServices& AnalyticsServices::Current() { return Installed(); }

const backend::LoginData* AnalyticsServices::LoginRecord() {
    const AnalyticsServices& services = Installed();
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    return services.loginRecord ? services.loginRecord() : nullptr;
}

bool AnalyticsServices::LoginSuccessful() {
    const AnalyticsServices& services = Installed();
    return services.loginSuccessful && services.loginSuccessful();
}

std::string AnalyticsServices::AttributionId() {
    const AnalyticsServices& services = Installed();
    return services.attributionSdk ? services.attributionSdk->AttributionId() : std::string();
}

}  // namespace analytics
