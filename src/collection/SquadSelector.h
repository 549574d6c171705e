#pragma once

#include <cstdint>
#include <functional>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace collection {

// One squad tab: its squad number and its selected and not-selected looks.
class SquadSelector : public shell::BaseComponent {
public:
    std::int32_t Number() const { return m_squadNumber; }
    // Adds a listener, keeping earlier ones, that calls `selectorCallback` with this tab.
    void RegisterOnClickCallback(std::function<void(SquadSelector&)> selectorCallback);
    void Select();
    void Deselect();

    std::int32_t m_squadNumber = 1;
    engine::Ref<engine::GameObject> m_selectedImage, m_notSelectedImage;
    engine::Ref<engine::Button> m_button;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace collection
