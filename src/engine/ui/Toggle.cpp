/*
 * Switches toggles on and off and lets a group turn the others off when one goes on. A click runs
 * through SetIsOn to Toggle::Set, which checks the group's rule before going off and, on going on,
 * has NotifyToggleOn call Set(false) on the other members. Toggles join the group's list when
 * enabled and leave it when disabled.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/CloneMap.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

void Toggle::SetCheckGraphic(Graphic* graphic) {
    m_graphic = graphic;
    ShowCheck();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = m_group.Get()) {
        old->Unregister(*this);
    }
    m_group = group;
    // A disabled toggle only keeps the reference; OnEnable registers it later.
    if (group != nullptr && IsActiveAndEnabled()) {
        group->Register(*this);
        if (m_isOn) {
            group->NotifyToggleOn(*this, true);
        }
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* group = m_group.Get()) {
        group->Register(*this);
    }
    ShowCheck();
}

void Toggle::OnDisable() {
    if (ToggleGroup* group = m_group.Get()) {
        group->Unregister(*this);
    }
    Selectable::OnDisable();
}

void Toggle::Set(bool on, bool notify) {
    if (m_isOn == on) {
        return;
    }
    ToggleGroup* group = m_group.Get();
    if (!on && group != nullptr && !group->AllowSwitchOff() && IsActiveAndEnabled() && group->ActiveToggles().size() == 1) {
        return;  // the group's one toggle that is on stays on
    }
    // Stored before the group is told. With A on and B clicked, A goes off and raises its event
    // first, then B shows its check and raises its own.
    m_isOn = on;
    if (on && group != nullptr && IsActiveAndEnabled()) {
        group->NotifyToggleOn(*this, notify);
    }
    ShowCheck();
    if (notify) {
        m_onValueChanged.Invoke(m_isOn);
    }
}

void Toggle::ShowCheck() {
    if (Graphic* graphic = m_graphic.Get()) {
        graphic->SetEnabled(m_isOn);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) {
        SetIsOn(!m_isOn);
    }
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    m_graphic = map.Remap(m_graphic);
    m_group = map.Remap(m_group);
}

std::unique_ptr<Component> ToggleGroup::Clone() const {
    auto copy = std::make_unique<ToggleGroup>(*this);
    copy->m_toggles.clear();  // the copied toggles join the copy as they are enabled
    return copy;
}

// Builds a separate list without dead references, so a listener that joins or leaves the group
// changes m_toggles and not the list a caller is walking.
std::vector<Toggle*> ToggleGroup::Members() const {
    std::vector<Toggle*> members;
    for (const Ref<Toggle>& ref : m_toggles) {
        if (Toggle* toggle = ref.Get()) {
            members.push_back(toggle);
        }
    }
    return members;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (Toggle* toggle : Members()) {
        if (toggle->IsOn()) {
            on.push_back(toggle);
        }
    }
    return on;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allow = m_allowSwitchOff;
    // Without this the last toggle that is on would refuse to go off in Toggle::Set.
    m_allowSwitchOff = true;
    for (Toggle* toggle : Members()) {
        toggle->Set(false, notify);
    }
    m_allowSwitchOff = allow;
}

void ToggleGroup::Register(Toggle& toggle) {
    const Ref<Toggle> ref(toggle);
    // SetGroup and OnEnable both register. A toggle listed twice would count twice in
    // ActiveToggles, and the size() == 1 test in Toggle::Set would no longer keep it on.
    if (std::find(m_toggles.begin(), m_toggles.end(), ref) == m_toggles.end()) {
        m_toggles.push_back(ref);
    }
}

void ToggleGroup::Unregister(Toggle& toggle) { std::erase(m_toggles, Ref<Toggle>(toggle)); }

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    const bool allow = m_allowSwitchOff;
    m_allowSwitchOff = true;
    for (Toggle* other : Members()) {
        if (other != &toggle) {
            other->Set(false, notify);
        }
    }
    m_allowSwitchOff = allow;
}

}  // namespace engine
