#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Asset.h"
#include "engine/Texture.h"
#include "engine/Vector.h"
#include "engine/tween/Color.h"

namespace engine {

// A shader's parameters by name: floats, colours and textures with an offset
// and a scale. Headless there is no shader, so any name may be set; reading a
// name never set answers the default (0, clear, no texture, offset (0, 0),
// scale (1, 1)).
//
// Materials are shared assets: renderers hold a `std::shared_ptr`. A renderer
// that changes its own look asks for an instance copy (`Instantiate`), named
// "<name> (Instance)", so the shared one and every other user stay unchanged.
// Properties keep the order they were first set in, so dumps are stable.
class Material : public Asset {
public:
    explicit Material(std::string name) : Asset(std::move(name)) {}

    // A new material with the same properties, named "<name> (Instance)".
    std::shared_ptr<Material> Instantiate() const;
    // Replaces every property with `other`'s (the name stays).
    void CopyPropertiesFrom(const Material& other);

    bool HasProperty(std::string_view name) const;

    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    bool HasFloat(std::string_view name) const { return FindFloat(name) != nullptr; }

    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    bool HasColor(std::string_view name) const { return FindColor(name) != nullptr; }

    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, Vector2 offset);
    Vector2 GetTextureScale(std::string_view name) const;
    void SetTextureScale(std::string_view name, Vector2 scale);
    bool HasTexture(std::string_view name) const { return FindTexture(name) != nullptr; }

    // Names in the order first set, per kind.
    std::vector<std::string> FloatNames() const;
    std::vector<std::string> ColorNames() const;
    std::vector<std::string> TextureNames() const;

private:
    struct TextureSlot {
        std::shared_ptr<Texture> texture;
        Vector2 offset;
        Vector2 scale{1.f, 1.f};
    };

    const float* FindFloat(std::string_view name) const;
    const Color* FindColor(std::string_view name) const;
    const TextureSlot* FindTexture(std::string_view name) const;
    TextureSlot& TextureFor(std::string_view name);

    std::vector<std::pair<std::string, float>> m_floats;
    std::vector<std::pair<std::string, Color>> m_colors;
    std::vector<std::pair<std::string, TextureSlot>> m_textures;
};

}  // namespace engine
