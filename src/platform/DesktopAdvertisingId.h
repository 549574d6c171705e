#pragma once

#include "platform/AdvertisingId.h"

namespace platform {

// The desktop has no advertising identifier: the request is refused and never answered.
class DesktopAdvertisingId final : public AdvertisingId {
public:
    bool RequestAdvertisingIdentifierAsync(Answer) override { return false; }
};

}  // namespace platform
