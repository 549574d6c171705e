#pragma once

#include <functional>
#include <string>

namespace backend {

// What the login requests carry besides the login record, read afresh for each
// request: the JSON text of a new analytics envelope ("envelope"), the install
// attribution id ("appsflyerid") and the two push tokens ("Firebase-Push-Token",
// "Native-Push-Token"). The analytics, attribution and push services fill it
// in at start-up; a provider left empty gives the stub value ("{}" for the
// envelope, the empty text for the others).
struct LoginEnvironment {
    std::function<std::string()> envelope;
    std::function<std::string()> attributionId;
    std::function<std::string()> pushToken;
    std::function<std::string()> nativePushToken;

    std::string Envelope() const { return envelope ? envelope() : std::string("{}"); }
    std::string AttributionId() const { return attributionId ? attributionId() : std::string(); }
    std::string PushToken() const { return pushToken ? pushToken() : std::string(); }
    std::string NativePushToken() const { return nativePushToken ? nativePushToken() : std::string(); }
};

}  // namespace backend
