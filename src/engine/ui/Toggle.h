#pragma once

#include <memory>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ToggleGroup;

// An on/off switch: a click flips it. Its graphic (the check mark) is enabled
// exactly while it is on. In a group at most one toggle is on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle() = default;
    Toggle(const Toggle&) = default;

    bool IsOn() const { return m_isOn; }
    // Raises OnValueChanged when the value changes.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    UiEvent<bool>& OnValueChanged() { return m_onValueChanged; }

    Graphic* CheckGraphic() const { return m_graphic.Get(); }
    void SetCheckGraphic(Graphic* graphic);
    ToggleGroup* Group() const { return m_group.Get(); }
    // Joins (or, with null, leaves) a group; joining on turns the others off.
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Toggle>(*this); }
    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowCheck();

    bool m_isOn = false;
    Ref<Graphic> m_graphic;
    Ref<ToggleGroup> m_group;
    UiEvent<bool> m_onValueChanged;
};

}  // namespace engine
