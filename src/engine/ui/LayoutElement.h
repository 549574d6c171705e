/*
 * Stores layout sizes set by hand and reports them through ILayoutElement. The setters only store:
 * they check no range and start no layout pass, so a new value counts when the sizes are next
 * read. Cloning copies every setting.
 */
#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine {

// Overrides the sizes an object reports to its layout group (canvas units;
// negative = not set, so the object's other components decide), or takes the
// object out of the layout altogether.
class LayoutElement : public Component, public ILayoutElement {
public:
    bool IgnoreLayout() const { return m_ignoreLayout; }
    void SetIgnoreLayout(bool ignore) { m_ignoreLayout = ignore; }

    float MinWidth() const override { return m_minWidth; }
    void SetMinWidth(float value) { m_minWidth = value; }
    float PreferredWidth() const override { return m_preferredWidth; }
    void SetPreferredWidth(float value) { m_preferredWidth = value; }
    float FlexibleWidth() const override { return m_flexibleWidth; }
    void SetFlexibleWidth(float value) { m_flexibleWidth = value; }
    float MinHeight() const override { return m_minHeight; }
    void SetMinHeight(float value) { m_minHeight = value; }
    float PreferredHeight() const override { return m_preferredHeight; }
    void SetPreferredHeight(float value) { m_preferredHeight = value; }
    float FlexibleHeight() const override { return m_flexibleHeight; }
    void SetFlexibleHeight(float value) { m_flexibleHeight = value; }
    int LayoutPriority() const override { return m_layoutPriority; }
    void SetLayoutPriority(int priority) { m_layoutPriority = priority; }

    std::unique_ptr<Component> Clone() const override { return std::make_unique<LayoutElement>(*this); }

private:
    bool m_ignoreLayout = false;
    // Negative means not set, while 0 is a real opinion: a preferred width of 0 beats a larger one
    // from a lower priority. Setting a negative value again withdraws the opinion.
    float m_minWidth = -1.f;
    float m_preferredWidth = -1.f;
    float m_flexibleWidth = -1.f;
    float m_minHeight = -1.f;
    float m_preferredHeight = -1.f;
    float m_flexibleHeight = -1.f;
    // One above the interface's default of 0, so a size set here wins over components that keep
    // that default.
    int m_layoutPriority = 1;
};

}  // namespace engine
