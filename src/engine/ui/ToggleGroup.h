#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {

class Toggle;

// Keeps at most one of its toggles on; without AllowSwitchOff a click on the
// toggle that is on leaves it on.
class ToggleGroup : public Component {
public:
    bool AllowSwitchOff() const { return m_allowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { m_allowSwitchOff = allow; }

    // The member toggles that are on, in the order they joined.
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
    void SetAllTogglesOff(bool notify = true);

    std::unique_ptr<Component> Clone() const override;

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // `toggle` turned on: every other member goes off.
    void NotifyToggleOn(Toggle& toggle, bool notify);
    std::vector<Toggle*> Members() const;

    bool m_allowSwitchOff = false;
    std::vector<Ref<Toggle>> m_toggles;
};

}  // namespace engine
