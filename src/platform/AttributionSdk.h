#pragma once

#include <string>

#include "engine/Event.h"
#include "json/OrderedMap.h"

namespace platform {

// The install-attribution SDK: the id it gives this install, the customer user id the
// game hands it, and the conversion and app-open data through which deep links arrive.
class AttributionSdk {
public:
    // Key to text, in the order the SDK gave them.
    using AttributionData = json::OrderedMap<std::string, std::string>;

    virtual ~AttributionSdk() = default;

    // Empty while the SDK has none.
    virtual std::string AttributionId() const = 0;
    virtual void SetCustomerUserId(const std::string& id) = 0;

    // Raised on the main loop.
    engine::Event<const AttributionData&> OnConversionDataSuccess;
    engine::Event<const std::string&> OnConversionDataFail;
    engine::Event<const AttributionData&> OnAppOpenAttribution;
    engine::Event<const std::string&> OnAppOpenAttributionFailure;
};

}  // namespace platform
