#pragma once

#include <string>
#include <vector>

#include "platform/AttributionSdk.h"

namespace platform {

// Scriptable attribution SDK: the id is what the test sets; customer user ids are kept
// in call order; conversion and app-open data arrive when the test delivers them.
class FakeAttributionSdk final : public AttributionSdk {
public:
    std::string AttributionId() const override { return m_id; }
    void SetCustomerUserId(const std::string& id) override { m_customerUserIds.push_back(id); }

    void SetAttributionId(std::string id) { m_id = std::move(id); }
    void DeliverConversionData(const AttributionData& data) { OnConversionDataSuccess.Invoke(data); }
    void DeliverAppOpen(const AttributionData& data) { OnAppOpenAttribution.Invoke(data); }

    const std::vector<std::string>& CustomerUserIds() const { return m_customerUserIds; }

private:
    std::string m_id;
    std::vector<std::string> m_customerUserIds;
};

}  // namespace platform
