#pragma once

#include <string>

namespace platform {

// The customer-engagement SDK: the start-up tells it who plays once the login
// has succeeded, so that its messages reach the right player.
class CustomerEngagementSdk {
public:
    virtual ~CustomerEngagementSdk() = default;

    // `userId` identifies the player (the login record's e-mail).
    virtual void SetUser(const std::string& userId) = 0;
};

// The desktop has no such SDK: nobody is told.
class DesktopCustomerEngagementSdk final : public CustomerEngagementSdk {
public:
    void SetUser(const std::string&) override {}
};

}  // namespace platform
