/*
 * Lays children out in a line, with one shared implementation for rows and columns. CalcAlongAxis
 * adds up the children's sizes and stores the totals for an axis; SetChildrenAlongAxis then
 * compares those totals with the group's actual size to place the children. The calculation must
 * therefore run before the placement on the same axis. Both take their child sizes from
 * GetChildSizes, so that measuring and placing agree.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const GameObject& child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
    // An uncontrolled child reports its current size as both minimum and preferred, so it can
    // neither shrink nor grow.
    if (!controlSize) {
        const Vector2 size = child.UiRectSize();
        min = axis == 0 ? size.x : size.y;
        preferred = min;
        flexible = 0.f;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) {
        // Raises the weight to at least 1 but keeps a larger one, so a child with weight 3 still
        // takes more than its neighbours.
        flexible = std::max(flexible, 1.f);
    }
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = static_cast<float>(axis == 0 ? GetPadding().Horizontal() : GetPadding().Vertical());
    const bool controlSize = axis == 0 ? m_childControlWidth : m_childControlHeight;
    const bool forceExpand = axis == 0 ? m_childForceExpandWidth : m_childForceExpandHeight;

    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0.f;
    // True when the axis runs across the line: the width of a column or the height of a row. Sizes
    // are then combined by maximum, not by sum.
    const bool alongOtherAxis = isVertical != (axis == 1);
    const std::vector<GameObject*> children = Children();
    for (GameObject* child : children) {
        float min = 0.f;
        float preferred = 0.f;
        float flexible = 0.f;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + m_spacing;
            totalPreferred += preferred + m_spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds a gap after each child, and the last one has none: three children of 50 with
    // spacing 10 come to 180 - 10 = 170 plus padding.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= m_spacing;
        totalPreferred -= m_spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical, bool force) {
    const Vector2 ownSize = OwnSize();
    const float size = axis == 0 ? ownSize.x : ownSize.y;
    const bool controlSize = axis == 0 ? m_childControlWidth : m_childControlHeight;
    const bool forceExpand = axis == 0 ? m_childForceExpandWidth : m_childForceExpandHeight;
    const float alignmentOnAxis = AlignmentOnAxis(axis);
    const float combinedPadding = static_cast<float>(axis == 0 ? GetPadding().Horizontal() : GetPadding().Vertical());

    std::vector<GameObject*> children = Children();
    // Reverses a local list, so the order of the objects in the hierarchy stays as it was.
    if (m_reverseArrangement) {
        std::reverse(children.begin(), children.end());
    }
    const bool alongOtherAxis = isVertical != (axis == 1);
    if (alongOtherAxis) {
        const float innerSize = size - combinedPadding;
        for (GameObject* child : children) {
            float min = 0.f;
            float preferred = 0.f;
            float flexible = 0.f;
            GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
            // With an inner size of 200, a child with minimum 50 and preferred 120 gets 120, or
            // the full 200 when flexible. If the inner size is below the minimum, the child keeps
            // its minimum and overflows. The std::max calls keep the upper bound from falling
            // below the lower one.
            const float requiredSpace = std::clamp(innerSize, min, flexible > 0.f ? std::max(min, size) : std::max(min, preferred));
            const float startOffset = StartOffset(axis, requiredSpace);
            if (controlSize) {
                SetChildAlongAxis(*child, axis, startOffset, requiredSpace, force);
            } else {
                const Vector2 childSize = child->UiRectSize();
                // Aligns the child inside its slot: a child of 80 in a slot of 200 with alignment
                // 0.5 moves by 60.
                const float offsetInCell = (requiredSpace - (axis == 0 ? childSize.x : childSize.y)) * alignmentOnAxis;
                SetChildAlongAxis(*child, axis, startOffset + offsetInCell, -1.f, force);
            }
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? GetPadding().left : GetPadding().top);
    float itemFlexibleMultiplier = 0.f;
    const float surplusSpace = size - TotalPreferredSize(axis);
    // Surplus goes to the flexible children in proportion to their weights: 100 spare over a total
    // weight of 4 gives 25 per unit. When nobody is flexible, the whole line is aligned as a block
    // instead.
    if (surplusSpace > 0.f) {
        if (TotalFlexibleSize(axis) == 0.f) {
            pos = StartOffset(axis, TotalPreferredSize(axis) - combinedPadding);
        } else if (TotalFlexibleSize(axis) > 0.f) {
            itemFlexibleMultiplier = surplusSpace / TotalFlexibleSize(axis);
        }
    }
    float minMaxLerp = 0.f;
    // Shows how far the line is from minimum to preferred: with totals 100 and 300, a size of 200
    // gives 0.5, so a child with minimum 20 and preferred 60 gets 40. Equal totals are skipped to
    // avoid dividing by zero.
    if (TotalMinSize(axis) != TotalPreferredSize(axis)) {
        minMaxLerp = std::clamp((size - TotalMinSize(axis)) / (TotalPreferredSize(axis) - TotalMinSize(axis)), 0.f, 1.f);
    }
    for (GameObject* child : children) {
        float min = 0.f;
        float preferred = 0.f;
        float flexible = 0.f;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        float childSize = min + (preferred - min) * minMaxLerp;
        childSize += flexible * itemFlexibleMultiplier;
        const float scale = axis == 0 ? child->LocalScale().x : child->LocalScale().y;
        if (controlSize) {
            SetChildAlongAxis(*child, axis, pos, childSize, force);
        } else {
            const Vector2 ownChildSize = child->UiRectSize();
            const float offsetInCell = (childSize - (axis == 0 ? ownChildSize.x : ownChildSize.y)) * alignmentOnAxis;
            SetChildAlongAxis(*child, axis, pos + offsetInCell, -1.f, force);
        }
        // The scaled length counts here: a child of 80 at scale 0.5 with spacing 10 moves the next
        // one on by 50.
        pos += childSize * scale + m_spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}


// Width runs across a column, so this reports the widest child and not a sum.
void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

}  // namespace engine
