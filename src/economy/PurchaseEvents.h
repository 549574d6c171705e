#pragma once

#include <string>

#include "engine/Event.h"

namespace economy {

// The three purchase events the screens follow (the input blocker's purchasing overlay,
// the shop's reward popup). Every started purchase or report ends in one success or one
// failure.
struct PurchaseEvents {
    engine::Event<> OnPurchaseStarted;
    // The reply's loot text (a Loot as JSON).
    engine::Event<const std::string&> OnPurchaseSuccess;
    engine::Event<> OnPurchaseFailed;
};

}  // namespace economy
