#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "shell/BaseComponent.h"

namespace shell {

// One extra sprite whose texture rectangle a shader reads, under a suffix.
struct SpriteInfo {
    std::string m_sufix;
    std::shared_ptr<engine::Sprite> m_sprite;
};

// Hands a shader the texture rectangles (in texture pixels) of its image's
// sprite, as "_xMin", "_yMin", "_xMax", "_yMax", and of each extra sprite,
// as the same names followed by the entry's suffix. Set once, when created.
class VertexTexCoord : public BaseComponent {
public:
    void SetSprites(std::vector<SpriteInfo> sprites) { m_sprites = std::move(sprites); }
    const std::shared_ptr<engine::Material>& GetMaterial() const { return m_Material; }

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<VertexTexCoord>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void DeclareAssetFields(AssetFields& fields) override;

private:
    void SetRect(const std::string& suffix, const engine::Sprite& sprite);

    engine::Ref<engine::Image> m_Image;
    std::shared_ptr<engine::Material> m_Material;
    std::vector<SpriteInfo> m_sprites;
};

}  // namespace shell
