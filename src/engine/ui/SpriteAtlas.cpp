/*
 * Keeps sprites in a vector and finds them by comparing names one after another; Add drops null,
 * so both searches can read each entry's name unchecked.
 */
#include "engine/ui/SpriteAtlas.h"

#include <algorithm>

namespace engine {

void SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
    if (!sprite) {
        return;
    }
    auto it = std::find_if(m_sprites.begin(), m_sprites.end(), [&sprite](const auto& s) { return s->Name() == sprite->Name(); });
    // Replacing in place keeps the sprite's position and the count.
    if (it != m_sprites.end()) {
        *it = std::move(sprite);
    } else {
        m_sprites.push_back(std::move(sprite));
    }
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    auto it = std::find_if(m_sprites.begin(), m_sprites.end(), [name](const auto& s) { return s->Name() == name; });
    return it == m_sprites.end() ? nullptr : *it;
}

}  // namespace engine
