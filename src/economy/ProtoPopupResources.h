#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"
#include "engine/ObjectTemplate.h"

namespace economy {

// One popup template of the remote popups and the type name records ask for it by.
struct ProtoPopupResource {
    std::string TypeName;
    std::shared_ptr<engine::ObjectTemplate> ProtoPopup;
};

// The remote popups' templates by type name, in the order the game lists them; the
// first is the fallback.
class ProtoPopupResources : public engine::Asset {
public:
    explicit ProtoPopupResources(std::string name = "ProtoPopupResources") : engine::Asset(std::move(name)) {}

    std::vector<ProtoPopupResource> m_popupTypes;

    // The template registered under `type` (exact, case-sensitive); the first template
    // for an empty or unregistered name; null when there is none at all.
    std::shared_ptr<engine::ObjectTemplate> GetProtoPopup(std::string_view type) const;

    // One entry, "plain", with ProtoPopup's plain look: until the game's own templates
    // exist every type name falls back to it.
    static std::shared_ptr<ProtoPopupResources> Plain();
};

}  // namespace economy
