#pragma once

#include <memory>
#include <string_view>

namespace data {

// A sprite as the rules side sees it: an opaque handle that the presentation made
// and knows how to draw. Empty when the atlas has no sprite of that name.
using SpriteHandle = std::shared_ptr<const void>;

// Sprite atlases by resource name ("ATLAS_Poses", "ATLAS_Bubbles"). The presentation
// registers one with SpeciesManager::SetSpriteAtlas; the rules never load artwork.
class SpriteAtlas {
public:
    virtual ~SpriteAtlas() = default;
    virtual SpriteHandle FindSprite(std::string_view atlasName, std::string_view spriteName) const = 0;
};

} // namespace data
