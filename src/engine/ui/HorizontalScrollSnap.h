#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A horizontal pager: its content holds pages one page width apart (page i
// at content x = i x width, laid out by the caller or a layout group), and
// the pager shows one page at a time by placing the content at anchored
// x = -page x width. Snaps ease out over SnapDuration of real time and raise
// OnSnapEnded with the page reached, also when a drag snaps back to the same
// page. A drag further than SwipeThreshold of a page width turns the page.
class HorizontalScrollSnap : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    static constexpr float k_defaultSnapDuration = 0.25f;
    static constexpr float k_defaultSwipeThreshold = 0.15f;

    HorizontalScrollSnap() = default;
    HorizontalScrollSnap(const HorizontalScrollSnap&) = default;

    GameObject* Content() const { return m_content.Get(); }
    void SetContent(GameObject* content) { m_content = content; }
    // Width of one page: the one set, else the pager's own width.
    float PageWidth() const;
    void SetPageWidth(float width) { m_pageWidth = width; }
    // The page count: the one set, else the content's active children.
    int ElementCount() const;
    void SetElementCount(int count) { m_elementCount = count < 0 ? -1 : count; }
    float SnapDuration() const { return m_snapDuration; }
    void SetSnapDuration(float seconds) { m_snapDuration = seconds; }
    float SwipeThreshold() const { return m_swipeThreshold; }
    void SetSwipeThreshold(float fraction) { m_swipeThreshold = fraction; }

    // The page shown, or the one left until a running snap ends.
    int CurrentPage() const { return m_currentPage; }
    bool IsSnapping() const { return m_snapping; }

    // Jumps to the page at once (clamped into range); no snap, no event.
    void MoveToIndex(int index);
    void SnapToIndex(int index);
    // From the page a running snap is heading to.
    void SnapToNext();
    void SnapToPrevious();
    UiEvent<int>& OnSnapEnded() { return m_onSnapEnded; }

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void Update() override;

private:
    int Clamp(int index) const;
    void SetContentX(float x);
    float ContentX() const;

    Ref<GameObject> m_content;
    float m_pageWidth = 0.f;
    int m_elementCount = -1;
    float m_snapDuration = k_defaultSnapDuration;
    float m_swipeThreshold = k_defaultSwipeThreshold;
    int m_currentPage = 0;
    int m_targetPage = 0;
    bool m_snapping = false;
    float m_snapFrom = 0.f;
    float m_snapElapsed = 0.f;
    bool m_dragging = false;
    float m_dragStartPointer = 0.f;
    float m_dragStartContent = 0.f;
    UiEvent<int> m_onSnapEnded;
};

}  // namespace engine
