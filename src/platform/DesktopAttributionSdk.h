#pragma once

#include "platform/AttributionSdk.h"

namespace platform {

// The desktop build has no attribution service: no id, and no conversion or app-open
// data ever arrives.
class DesktopAttributionSdk final : public AttributionSdk {
public:
    std::string AttributionId() const override { return {}; }
    void SetCustomerUserId(const std::string&) override {}
};

}  // namespace platform
