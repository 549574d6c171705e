#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Asset.h"
#include "engine/Sprite.h"

namespace engine {

// A packed set of sprites looked up by name (sprites of one texture, each
// with its own rectangle in it).
class SpriteAtlas : public Asset {
public:
    explicit SpriteAtlas(std::string name) : Asset(std::move(name)) {}

    // A sprite with the name of one already there replaces it.
    void Add(std::shared_ptr<Sprite> sprite);
    // Null when the atlas has no sprite of that name.
    std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
    std::size_t SpriteCount() const { return m_sprites.size(); }
    const std::vector<std::shared_ptr<Sprite>>& Sprites() const { return m_sprites; }

private:
    std::vector<std::shared_ptr<Sprite>> m_sprites;
};

}  // namespace engine
