#pragma once

#include <functional>
#include <memory>
#include <string>

namespace backend {
struct LoginData;
}
namespace platform {
class AnalyticsSdk;
class AttributionSdk;
class SystemInfo;
}  // namespace platform

namespace analytics {

// What the analytics side reads of the device and of the login, installed once by
// start-up before the first tracked action (main loop only). Anything not installed
// reads as missing: no SDK (nothing mirrored), no attribution id, no system
// information (empty device records), no login record and no successful login.
struct AnalyticsServices {
    std::shared_ptr<platform::SystemInfo> systemInfo;
    std::shared_ptr<platform::AnalyticsSdk> analyticsSdk;
    std::shared_ptr<platform::AttributionSdk> attributionSdk;
    // The login record once start-up has loaded or created it, else null. Read at the
    // moment of each call and not kept.
    std::function<const backend::LoginData*()> loginRecord;
    // Whether a login has succeeded in this run.
    std::function<bool()> loginSuccessful;

    static void Install(AnalyticsServices services);
    static const AnalyticsServices& Current();

    static const backend::LoginData* LoginRecord();
    static bool LoginSuccessful();
    // The install-attribution SDK's id at this moment; empty when it has none.
    static std::string AttributionId();
};

}  // namespace analytics
