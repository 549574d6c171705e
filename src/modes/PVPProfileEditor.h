#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace modes {

// The lobby's profile editing corner: its edit button is hidden when the object
// is made, and nothing shows it again.
class PVPProfileEditor : public engine::Component {
public:
    engine::Ref<engine::Button> editButton;
    engine::Ref<engine::GameObject> panel;

protected:
    void Awake() override;
};

}  // namespace modes
