#pragma once

#include <memory>
#include <string>

#include "engine/Asset.h"
#include "engine/Rect.h"
#include "engine/Texture.h"

namespace engine {

// A named region of a texture; `TextureRect` is in pixels of that texture.
class Sprite : public Asset {
public:
    Sprite(std::string name, std::shared_ptr<Texture> texture, Rect textureRect)
        : Asset(std::move(name)), m_texture(std::move(texture)), m_textureRect(textureRect) {}

    const std::shared_ptr<Texture>& GetTexture() const { return m_texture; }
    const Rect& TextureRect() const { return m_textureRect; }

private:
    std::shared_ptr<Texture> m_texture;
    Rect m_textureRect;
};

}  // namespace engine
