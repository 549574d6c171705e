#pragma once

#include <memory>

#include "shell/BaseComponent.h"

namespace battle {

// The battle scene's element chart, "CNT_FireWaterLeaf", shown and hidden by
// the scene's own buttons.
class ElementDamageTooltip : public shell::BaseComponent {
public:
    static constexpr const char* k_objectName = "CNT_FireWaterLeaf";

    void ShowElementTooltip() { GetGameObject().SetActive(true); }
    void HideElementTooltip() { GetGameObject().SetActive(false); }

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ElementDamageTooltip>(*this); }
};

}  // namespace battle
