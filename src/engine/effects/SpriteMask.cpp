/*
 * Gives the mask the same world box a SpriteRenderer would compute.
 */
#include "engine/effects/SpriteMask.h"

#include "engine/effects/SpriteRenderer.h"

namespace engine {

Rect SpriteMask::Bounds() const { return SpriteRenderer::SpriteBounds(GetGameObject(), m_sprite.get()); }

}  // namespace engine
