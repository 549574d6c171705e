/*
 * Writes sprite texture rectangles into the image's material, once in Awake: the image's own
 * sprite under the plain names, then the listed sprites under their suffixes. A list set after
 * Awake does not reach the material.
 */
#include "shell/widgets/VertexTexCoord.h"

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "logging/Logger.h"

namespace shell {

void VertexTexCoord::Awake() {
    m_Image = GetComponent<engine::Image>();
    engine::Image* image = m_Image.Get();
    // Without an image there is no material to fetch, and SetRect uses m_Material unchecked.
    if (image == nullptr) {
        logging::Logger::Instance().Warning("VertexTexCoord: no image on " + GetGameObject().Path());
        return;
    }
    // The image's own copy: the values belong to this image's sprites, and a
    // material shared with other images would carry only the last writer's.
    m_Material = image->GetMaterial();
    if (const std::shared_ptr<engine::Sprite>& sprite = image->GetSprite()) {
        SetRect("", *sprite);
    }
    for (const SpriteInfo& info : m_sprites) {
        // An entry without a sprite is skipped, so its names are not written.
        if (info.m_sprite) {
            SetRect(info.m_sufix, *info.m_sprite);
        }
    }
}

void VertexTexCoord::SetRect(const std::string& suffix, const engine::Sprite& sprite) {
    const engine::Rect& rect = sprite.TextureRect();
    m_Material->SetFloat("_xMin" + suffix, rect.x);
    m_Material->SetFloat("_yMin" + suffix, rect.y);
    // Position plus size gives the far edge: x 64 with width 32 makes _xMin 64 and _xMax 96.
    m_Material->SetFloat("_xMax" + suffix, rect.x + rect.width);
    m_Material->SetFloat("_yMax" + suffix, rect.y + rect.height);
}

void VertexTexCoord::DeclareAssetFields(AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_Image);
    fields.List(m_sprites);
}

void VertexTexCoord::RemapReferences(const engine::CloneMap& map) { m_Image = map.Remap(m_Image); }

}  // namespace shell
