/*
 * Stores material properties in three lists of name and value pairs, one per kind, searched from
 * front to back. Reads go through the Find methods, which answer null for an unknown name so that
 * the getter can supply its default. Writes go through Slot, which appends the name when it is new
 * and otherwise changes the entry in place, so first-set order is kept.
 */
#include "engine/ui/Material.h"

#include <algorithm>

namespace engine {

namespace {

template <class T>
auto FindIn(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [name](const auto& entry) { return entry.first == name; });
}

template <class T>
const T* FindIn(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    auto it = std::find_if(list.begin(), list.end(), [name](const auto& entry) { return entry.first == name; });
    return it == list.end() ? nullptr : &it->second;
}

// The reference points into the vector, so it holds only until another name is added to the same
// list; the setters here assign through it at once.
template <class T>
T& Slot(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    auto it = FindIn(list, name);
    if (it == list.end()) {
        // A new entry starts from T's own defaults, so a texture slot made by setting just its
        // offset already has scale (1, 1) and no texture.
        list.emplace_back(std::string(name), T{});
        return list.back().second;
    }
    return it->second;
}

template <class T>
std::vector<std::string> NamesOf(const std::vector<std::pair<std::string, T>>& list) {
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const auto& entry : list) {
        names.push_back(entry.first);
    }
    return names;
}

}  // namespace

// A material named "Rock" gives "Rock (Instance)", and instantiating that one appends the suffix
// again. Later changes to either material's properties leave the other alone, but both point at
// the same Texture objects, since the slots copy shared pointers.
std::shared_ptr<Material> Material::Instantiate() const {
    auto copy = std::make_shared<Material>(Name() + " (Instance)");
    copy->CopyPropertiesFrom(*this);
    return copy;
}

// Properties that only this material had are dropped, not merged, and the order of names becomes
// the other's.
void Material::CopyPropertiesFrom(const Material& other) {
    if (&other == this) {
        return;
    }
    m_floats = other.m_floats;
    m_colors = other.m_colors;
    m_textures = other.m_textures;
}

// The kinds are separate namespaces: one name may exist as a float, a colour and a texture at
// once, each with its own value.
bool Material::HasProperty(std::string_view name) const {
    return HasFloat(name) || HasColor(name) || HasTexture(name);
}

// A stored 0 and a missing name read the same here; HasFloat tells them apart.
float Material::GetFloat(std::string_view name) const {
    const float* value = FindFloat(name);
    return value != nullptr ? *value : 0.f;
}

void Material::SetFloat(std::string_view name, float value) {
    Slot(m_floats, name) = value;
}

Color Material::GetColor(std::string_view name) const {
    const Color* value = FindColor(name);
    return value != nullptr ? *value : Color::Clear();
}

void Material::SetColor(std::string_view name, Color value) {
    Slot(m_colors, name) = value;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    const TextureSlot* slot = FindTexture(name);
    return slot != nullptr ? slot->texture : nullptr;
}

// Setting null keeps the slot with its offset and scale, so HasTexture still answers true for the
// name afterwards.
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    TextureFor(name).texture = std::move(texture);
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
    const TextureSlot* slot = FindTexture(name);
    return slot != nullptr ? slot->offset : Vector2{};
}

void Material::SetTextureOffset(std::string_view name, Vector2 offset) {
    TextureFor(name).offset = offset;
}

Vector2 Material::GetTextureScale(std::string_view name) const {
    const TextureSlot* slot = FindTexture(name);
    return slot != nullptr ? slot->scale : Vector2{1.f, 1.f};
}

void Material::SetTextureScale(std::string_view name, Vector2 scale) {
    TextureFor(name).scale = scale;
}

std::vector<std::string> Material::FloatNames() const { return NamesOf(m_floats); }
std::vector<std::string> Material::ColorNames() const { return NamesOf(m_colors); }
std::vector<std::string> Material::TextureNames() const { return NamesOf(m_textures); }

const float* Material::FindFloat(std::string_view name) const { return FindIn(m_floats, name); }
const Color* Material::FindColor(std::string_view name) const { return FindIn(m_colors, name); }
const Material::TextureSlot* Material::FindTexture(std::string_view name) const { return FindIn(m_textures, name); }
Material::TextureSlot& Material::TextureFor(std::string_view name) { return Slot(m_textures, name); }

}  // namespace engine
