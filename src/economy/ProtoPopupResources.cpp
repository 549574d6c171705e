/*
 * Picks a popup template by a linear search that takes the first matching name and otherwise falls
 * back to the front of the list, and builds the one-entry set whose template is made from
 * ProtoPopup::BuildPlainLook.
 */
#include "economy/ProtoPopupResources.h"

#include "economy/ProtoPopup.h"

namespace economy {

std::shared_ptr<engine::ObjectTemplate> ProtoPopupResources::GetProtoPopup(std::string_view type) const {
    if (!type.empty()) {
        for (const ProtoPopupResource& resource : m_popupTypes) {
            if (resource.TypeName == type) return resource.ProtoPopup;
        }
    }
    return m_popupTypes.empty() ? nullptr : m_popupTypes.front().ProtoPopup;
}

std::shared_ptr<ProtoPopupResources> ProtoPopupResources::Plain() {
    auto resources = std::make_shared<ProtoPopupResources>();
    resources->m_popupTypes.push_back(
        {"plain", std::make_shared<engine::ObjectTemplate>("ProtoPopup", &ProtoPopup::BuildPlainLook)});
    return resources;
}

}  // namespace economy
