#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/tween/Color.h"
#include "engine/tween/IColorTarget.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/Material.h"

namespace engine {

class Canvas;

// Something a canvas draws: an image or a label. It has a colour (fades and
// colour tweens drive it), a material, and takes part in hit tests while it is
// a ray target. A selectable's colour transition tints it without touching the
// colour itself; the drawn colour is colour x tint.
class Graphic : public Component, public IColorTarget, public ILayoutElement {
public:
    Color GetColor() const override { return m_color; }
    void SetColor(Color color) override { m_color = color; }
    float Alpha() const { return m_color.a; }
    void SetAlpha(float alpha) { m_color.a = alpha; }

    Color Tint() const { return m_tint; }
    void SetTint(Color tint) { m_tint = tint; }
    Color DrawnColor() const;

    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool target) { m_raycastTarget = target; }

    // The material as assigned, shared with every other user of it; may be null.
    const std::shared_ptr<Material>& SharedMaterial() const { return m_sharedMaterial; }
    // Assigning drops this graphic's own copy.
    void SetMaterial(std::shared_ptr<Material> material);
    // This graphic's own copy of the material, made on first use from the
    // shared one (or a blank one named DefaultMaterialName()); changing it
    // changes nothing else.
    const std::shared_ptr<Material>& GetMaterial();
    bool HasMaterial() const { return m_sharedMaterial != nullptr || m_instanceMaterial != nullptr; }

    // The nearest canvas at or above this object; null outside a canvas.
    Canvas* GetCanvas() const;

    std::unique_ptr<Component> Clone() const override = 0;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    virtual const char* DefaultMaterialName() const { return "Default UI Material"; }

private:
    Color m_color;
    Color m_tint;
    bool m_raycastTarget = true;
    std::shared_ptr<Material> m_sharedMaterial;
    std::shared_ptr<Material> m_instanceMaterial;
};

}  // namespace engine
