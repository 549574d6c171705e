/*
 * Moves the content sideways in one of three ways: at once, by an eased snap, or with the finger.
 * SnapToIndex only records a start and a target; Update then moves the content each frame and
 * changes m_currentPage when the snap ends. Starting a drag cancels a running snap, and ending it
 * starts a new one.
 */
#include "engine/ui/HorizontalScrollSnap.h"

#include <algorithm>
#include <cmath>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

std::unique_ptr<Component> HorizontalScrollSnap::Clone() const {
    auto copy = std::make_unique<HorizontalScrollSnap>(*this);
    // A copy taken in the middle of a snap or drag starts at rest, so it neither finishes that
    // snap nor raises its event.
    copy->m_snapping = false;
    copy->m_dragging = false;
    return copy;
}

float HorizontalScrollSnap::PageWidth() const { return m_pageWidth > 0.f ? m_pageWidth : GetGameObject().UiRectSize().x; }

int HorizontalScrollSnap::ElementCount() const {
    if (m_elementCount >= 0) {
        return m_elementCount;
    }
    const GameObject* content = m_content.Get();
    if (content == nullptr) {
        return 0;
    }
    int count = 0;
    for (const GameObject* child : content->Children()) {
        count += child->ActiveSelf() ? 1 : 0;
    }
    return count;
}

// The inner max keeps the range valid when there are no pages; the result is then 0.
int HorizontalScrollSnap::Clamp(int index) const { return std::clamp(index, 0, std::max(ElementCount() - 1, 0)); }

float HorizontalScrollSnap::ContentX() const {
    GameObject* content = m_content.Get();
    return content != nullptr ? content->UiRect().anchoredPosition.x : 0.f;
}

void HorizontalScrollSnap::SetContentX(float x) {
    if (GameObject* content = m_content.Get()) {
        content->UiRect().anchoredPosition.x = x;
    }
}

void HorizontalScrollSnap::MoveToIndex(int index) {
    m_snapping = false;
    m_currentPage = m_targetPage = Clamp(index);
    SetContentX(-static_cast<float>(m_currentPage) * PageWidth());
}

void HorizontalScrollSnap::SnapToIndex(int index) {
    m_targetPage = Clamp(index);
    // Starting from the present position lets a new snap take over from a running one without a
    // jump.
    m_snapFrom = ContentX();
    m_snapElapsed = 0.f;
    m_snapping = true;
}

void HorizontalScrollSnap::SnapToNext() { SnapToIndex((m_snapping ? m_targetPage : m_currentPage) + 1); }

void HorizontalScrollSnap::SnapToPrevious() { SnapToIndex((m_snapping ? m_targetPage : m_currentPage) - 1); }

void HorizontalScrollSnap::Update() {
    if (!m_snapping || m_dragging) {
        return;
    }
    m_snapElapsed += GetEngine().Clock().UnscaledDeltaTime();
    // Worked out anew each frame, so a page width that changes during the snap still ends on the
    // right spot.
    const float target = -static_cast<float>(m_targetPage) * PageWidth();
    // This test also covers a duration of zero, which would otherwise be divided by below.
    if (m_snapElapsed >= m_snapDuration) {
        SetContentX(target);
        // Cleared before the event is raised, so a listener may start another snap without it
        // being switched off again.
        m_snapping = false;
        m_currentPage = m_targetPage;
        m_onSnapEnded.Invoke(m_currentPage);
        return;
    }
    const float t = m_snapElapsed / m_snapDuration;
    // Cubic ease-out: halfway through the time, 0.875 of the distance is covered.
    const float eased = 1.f - (1.f - t) * (1.f - t) * (1.f - t);
    SetContentX(m_snapFrom + (target - m_snapFrom) * eased);
}

void HorizontalScrollSnap::OnBeginDrag(PointerEventData& data) {
    // From where the finger went down, so the page keeps under it.
    const std::optional<Vector2> local = UiGeometry::ScreenToLocalPoint(GetGameObject(), data.pressPosition);
    if (!local || !m_content) {
        return;
    }
    m_snapping = false;
    m_dragging = true;
    m_dragStartPointer = local->x;
    m_dragStartContent = ContentX();
}

void HorizontalScrollSnap::OnDrag(PointerEventData& data) {
    if (!m_dragging) {
        return;
    }
    if (const std::optional<Vector2> local = UiGeometry::ScreenToLocalPoint(GetGameObject(), data.position)) {
        SetContentX(m_dragStartContent + (local->x - m_dragStartPointer));
    }
}

void HorizontalScrollSnap::OnEndDrag(PointerEventData&) {
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    const float moved = ContentX() - m_dragStartContent;
    // With pages 300 wide and a threshold of 0.15, the content must move more than 45. Moving left
    // is negative and leads to the next page.
    const float threshold = PageWidth() * m_swipeThreshold;
    if (moved < -threshold) {
        SnapToIndex(m_currentPage + 1);
    } else if (moved > threshold) {
        SnapToIndex(m_currentPage - 1);
    } else {
        SnapToIndex(m_currentPage);
    }
}

void HorizontalScrollSnap::RemapReferences(const CloneMap& map) { m_content = map.Remap(m_content); }

}  // namespace engine
