#pragma once

#include <string>
#include <vector>

#include "platform/CustomerEngagementSdk.h"

namespace platform::testing {

// Keeps every user it was told, oldest first.
class RecordingCustomerEngagementSdk final : public CustomerEngagementSdk {
public:
    void SetUser(const std::string& userId) override { users.push_back(userId); }

    std::vector<std::string> users;
};

}  // namespace platform::testing
