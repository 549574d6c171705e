/*
 * Writes the minimum or preferred layout size to its own object, remembering per axis what it
 * wrote last.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/GameObject.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

std::unique_ptr<Component> ContentSizeFitter::Clone() const {
    auto copy = std::make_unique<ContentSizeFitter>(*this);
    // The copy has written nothing yet, so its first constrained fit writes even an equal size.
    copy->m_hasWritten[0] = copy->m_hasWritten[1] = false;
    return copy;
}

void ContentSizeFitter::Fit(int axis, bool force) {
    const FitMode mode = axis == 0 ? m_horizontalFit : m_verticalFit;
    if (mode == FitMode::Unconstrained) {
        m_hasWritten[axis] = false;
        return;
    }
    GameObject& object = GetGameObject();
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(object, axis) : LayoutUtility::GetPreferredSize(object, axis);
    // The test is against the last written size, so a size set elsewhere stays until the wanted
    // one changes or force is set.
    if (!force && m_hasWritten[axis] && m_written[axis] == size) {
        return;
    }
    Vector2 current = object.UiRectSize();
    (axis == 0 ? current.x : current.y) = size;
    object.SetUiRectSize(current);
    m_hasWritten[axis] = true;
    m_written[axis] = size;
}

}  // namespace engine
