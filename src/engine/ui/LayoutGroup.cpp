/*
 * Shared groundwork for groups that position their children. A pass first collects the
 * participating children, then the derived group stores its totals and places each child one axis
 * at a time. A record per child of the last written values lets later passes skip what has not
 * changed.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

// The collected children, write records and totals are left out because they describe the source's
// children; the copy builds its own in its first pass.
LayoutGroup::LayoutGroup(const LayoutGroup& other)
    : Component(other),
      ILayoutElement(other),
      ILayoutController(other),
      m_padding(other.m_padding),
      m_childAlignment(other.m_childAlignment) {}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    m_rectChildren.clear();
    for (GameObject* child : GetGameObject().Children()) {
        if (LayoutUtility::TakesPartInLayout(*child)) {
            m_rectChildren.emplace_back(child);
        }
    }
    // Drops the records of children that left the layout, so one that returns is written afresh.
    std::erase_if(m_written, [this](const Written& written) {
        return std::none_of(m_rectChildren.begin(), m_rectChildren.end(),
                            [&written](const Ref<GameObject>& child) { return child->InstanceId() == written.id; });
    });
}

std::vector<GameObject*> LayoutGroup::Children() const {
    std::vector<GameObject*> children;
    for (const Ref<GameObject>& child : m_rectChildren) {
        if (GameObject* object = child.Get()) {
            children.push_back(object);
        }
    }
    return children;
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    m_totalMin[axis] = totalMin;
    m_totalPreferred[axis] = totalPreferred;
    m_totalFlexible[axis] = totalFlexible;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // Relies on TextAlignment listing three rows of three, left to right and top to bottom. Right
    // is 5: 5 % 3 = 2 gives 1 across, 5 / 3 = 1 gives 0.5 down.
    const int value = static_cast<int>(m_childAlignment);
    return axis == 0 ? static_cast<float>(value % 3) * 0.5f : static_cast<float>(value / 3) * 0.5f;
}

Vector2 LayoutGroup::OwnSize() const { return GetGameObject().UiRectSize(); }

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float padding = static_cast<float>(axis == 0 ? m_padding.Horizontal() : m_padding.Vertical());
    const float requiredSpace = requiredSpaceWithoutPadding + padding;
    const Vector2 size = OwnSize();
    const float availableSpace = axis == 0 ? size.x : size.y;
    // With width 200, padding 10 + 10 and a block of 100, 80 is left over; centred, the block
    // starts at 10 + 40 = 50.
    const float surplusSpace = availableSpace - requiredSpace;
    const float start = static_cast<float>(axis == 0 ? m_padding.left : m_padding.top);
    return start + surplusSpace * AlignmentOnAxis(axis);
}

// The reference holds only until m_written next grows or shrinks.
LayoutGroup::Written& LayoutGroup::WrittenFor(const GameObject& child) {
    for (Written& written : m_written) {
        if (written.id == child.InstanceId()) {
            return written;
        }
    }
    m_written.push_back({});
    m_written.back().id = child.InstanceId();
    return m_written.back();
}

void LayoutGroup::SetChildAlongAxis(GameObject& child, int axis, float pos, float size, bool force) {
    RectTransform& rect = child.UiRect();
    // Read before the anchors change, since the size may depend on them.
    const float currentSize = axis == 0 ? child.UiRectSize().x : child.UiRectSize().y;
    const float finalSize = size >= 0.f ? size : currentSize;
    const float scale = axis == 0 ? child.LocalScale().x : child.LocalScale().y;
    const float pivot = axis == 0 ? rect.pivot.x : rect.pivot.y;
    // Turns an edge distance into a pivot position. For pos 10, size 40, pivot 0.5 and scale 1
    // this is 30 on x and -30 on y, which is negative because y points up from the top anchor.
    const float anchored = axis == 0 ? pos + finalSize * pivot * scale : -pos - finalSize * (1.f - pivot) * scale;

    // Compares with the group's own last values, not the child's current ones, so movement by
    // other code does not trigger a write.
    Written& written = WrittenFor(child);
    const bool writeSize = size >= 0.f && (force || !written.hasSize[axis] || written.size[axis] != finalSize);
    const bool writePosition = force || !written.hasPosition[axis] || written.position[axis] != anchored;
    if (!writeSize && !writePosition) {
        return;
    }
    // Top-left anchors on this axis: the anchor reference is then the parent's top left corner.
    if (axis == 0) {
        rect.anchorMin.x = 0.f;
        rect.anchorMax.x = 0.f;
    } else {
        rect.anchorMin.y = 1.f;
        rect.anchorMax.y = 1.f;
    }
    // Without a size the child keeps the size it has, whatever its anchors were.
    (axis == 0 ? rect.sizeDelta.x : rect.sizeDelta.y) = finalSize;
    // A kept size is not recorded, since the group did not choose it.
    if (size >= 0.f) {
        written.hasSize[axis] = true;
        written.size[axis] = finalSize;
    }
    (axis == 0 ? rect.anchoredPosition.x : rect.anchoredPosition.y) = anchored;
    written.hasPosition[axis] = true;
    written.position[axis] = anchored;
}

}  // namespace engine
