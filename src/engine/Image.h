#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Sprite.h"

namespace engine {

// The image component: for now only the sprite it shows. The UI model adds
// colour, material, fill and ray-target state.
class Image : public Component {
public:
    const std::shared_ptr<Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }

private:
    std::shared_ptr<Sprite> m_sprite;
};

}  // namespace engine
