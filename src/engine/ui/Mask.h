#pragma once

#include <memory>

#include "engine/Component.h"

namespace engine {

// Clips its object's descendants to its rectangle: they are drawn, and hit,
// only inside it. The mask's own image may be hidden (ShowMaskGraphic false).
class Mask : public Component {
public:
    bool ShowMaskGraphic() const { return m_showMaskGraphic; }
    void SetShowMaskGraphic(bool show) { m_showMaskGraphic = show; }

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Mask>(*this); }

private:
    bool m_showMaskGraphic = true;
};

}  // namespace engine
