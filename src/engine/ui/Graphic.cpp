/*
 * Works out a graphic's drawn colour, manages its shared and own materials, and finds the enabled
 * canvas it belongs to.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

Color Graphic::DrawnColor() const {
    return {m_color.r * m_tint.r, m_color.g * m_tint.g, m_color.b * m_tint.b, m_color.a * m_tint.a};
}

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    m_sharedMaterial = std::move(material);
    m_instanceMaterial.reset();
}

const std::shared_ptr<Material>& Graphic::GetMaterial() {
    if (!m_instanceMaterial) {
        m_instanceMaterial = m_sharedMaterial ? m_sharedMaterial->Instantiate() : std::make_shared<Material>(DefaultMaterialName());
        // From here SharedMaterial returns this graphic's own copy too, so the two getters agree
        // until SetMaterial assigns another material and drops the copy.
        m_sharedMaterial = m_instanceMaterial;
    }
    return m_instanceMaterial;
}

Canvas* Graphic::GetCanvas() const {
    for (GameObject* object = &GetGameObject(); object != nullptr; object = object->Parent()) {
        for (Canvas* canvas : object->GetComponents<Canvas>()) {
            if (canvas->Enabled()) {
                return canvas;
            }
        }
    }
    return nullptr;
}

}  // namespace engine
