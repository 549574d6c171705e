#pragma once

#include "engine/Event.h"

namespace engine {

// The multicast callback of a UI component (a button's click, a slider's
// change). Listeners are added by code, so copying the component (instantiating
// a screen from a template) gives the copy an empty event, as if freshly made.
template <class... Args>
class UiEvent : public Event<Args...> {
public:
    UiEvent() = default;
    UiEvent(const UiEvent&) : Event<Args...>() {}
    UiEvent& operator=(const UiEvent&) {
        this->Clear();
        return *this;
    }
    using Event<Args...>::operator=;

    void AddListener(typename Event<Args...>::Handler handler) { this->Add(std::move(handler)); }
    void RemoveAllListeners() { this->Clear(); }
};

}  // namespace engine
