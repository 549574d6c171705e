#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Vector.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/Label.h"

namespace engine {

// Inner margins of a layout group, in canvas units.
struct Padding {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
    bool operator==(const Padding&) const = default;
};

// Base of the layout groups: places the children that take part in layout
// (active, with a rectangle, not ignoring layout) inside its own rectangle,
// less the padding, aligned by ChildAlignment when they do not fill it.
// Children are laid from the top left: each placed child gets top-left anchors.
//
// Placement happens in the layout pass (end of every frame, or a forced
// rebuild). Each child value (position or size on one axis) is written only
// when it differs from the one this group wrote there last, so a child moved
// by code (a tween) stays where it was put until the layout gives it another
// place on that axis; a forced rebuild writes everything.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    const Padding& GetPadding() const { return m_padding; }
    void SetPadding(Padding padding) { m_padding = padding; }
    TextAlignment ChildAlignment() const { return m_childAlignment; }
    void SetChildAlignment(TextAlignment alignment) { m_childAlignment = alignment; }

    // The children placed by the last pass, in child order.
    const std::vector<Ref<GameObject>>& RectChildren() const { return m_rectChildren; }

    void CalculateLayoutInputHorizontal() override;
    float MinWidth() const override { return m_totalMin[0]; }
    float PreferredWidth() const override { return m_totalPreferred[0]; }
    float FlexibleWidth() const override { return m_totalFlexible[0]; }
    float MinHeight() const override { return m_totalMin[1]; }
    float PreferredHeight() const override { return m_totalPreferred[1]; }
    float FlexibleHeight() const override { return m_totalFlexible[1]; }

protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup& other);

    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float TotalMinSize(int axis) const { return m_totalMin[axis]; }
    float TotalPreferredSize(int axis) const { return m_totalPreferred[axis]; }
    float TotalFlexibleSize(int axis) const { return m_totalFlexible[axis]; }
    // 0 left / top, 0.5 centre, 1 right / bottom.
    float AlignmentOnAxis(int axis) const;
    // Where a block of `requiredSpaceWithoutPadding` starts along the axis,
    // from the top left, given the alignment.
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    Vector2 OwnSize() const;

    // Places `child` along one axis: `pos` from the top left edge, with size
    // `size` (a negative size keeps the child's size).
    void SetChildAlongAxis(GameObject& child, int axis, float pos, float size, bool force);
    std::vector<GameObject*> Children() const;

private:
    struct Written {
        int id = 0;
        bool hasPosition[2] = {false, false};
        bool hasSize[2] = {false, false};
        float position[2] = {0.f, 0.f};
        float size[2] = {0.f, 0.f};
    };
    Written& WrittenFor(const GameObject& child);

    Padding m_padding;
    TextAlignment m_childAlignment = TextAlignment::TopLeft;
    float m_totalMin[2] = {0.f, 0.f};
    float m_totalPreferred[2] = {0.f, 0.f};
    float m_totalFlexible[2] = {0.f, 0.f};
    std::vector<Ref<GameObject>> m_rectChildren;
    std::vector<Written> m_written;
};

}  // namespace engine
