#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

// Routes the touch feed (engine/input/Input) to pointer handlers on UI
// objects, in the engine's input stage, before any update of the frame. Only
// the current event system (the first one enabled) routes.
//
// For each finger, every frame: the topmost hit under it (RaycastAll) is the
// object it is over. Enter and exit go to each object of that object's chain
// of parents as the finger comes onto it or leaves it. A press sends down to
// the nearest object in the chain that handles it; the release sends up to
// that same object, then a click to the nearest click handler in the chain
// under the finger when it is the one under the press, then exit (a finger
// that lifts leaves everything). Moving further than the drag threshold from
// the press starts a drag on the nearest drag handler; from then on the press
// gets its up at once and no click follows. A cancelled touch releases with
// no click.
class EventSystem : public Component {
public:
    static constexpr float k_defaultDragThreshold = 10.f;

    // The event system that routes, null when none is enabled.
    static EventSystem* Current(Engine& engine);

    // Every hit at a screen point, topmost first: overlays above camera
    // canvases, then higher camera depth, then higher canvas sorting order,
    // then later in the hierarchy.
    static std::vector<RaycastResult> RaycastAll(Engine& engine, Vector2 screenPosition);

    float DragThreshold() const { return m_dragThreshold; }
    void SetDragThreshold(float pixels) { m_dragThreshold = pixels; }

    // A finger (or the mouse, fingerId -1) is down over some UI object.
    bool IsPointerOverGameObject(int pointerId) const;
    // Any pointer is over a UI object.
    bool IsPointerOverGameObject() const;
    const PointerEventData* PointerData(int pointerId) const;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<EventSystem>(*this); }

    EventSystem() = default;
    EventSystem(const EventSystem& other) : Component(other), m_dragThreshold(other.m_dragThreshold) {}

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Pointer {
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered;
        Ref<GameObject> lastPress;
    };

    void Process();
    Pointer& PointerFor(int pointerId);
    void ProcessPress(Pointer& pointer, GameObject* current);
    void ProcessRelease(Pointer& pointer, GameObject* current, bool canceled);
    void ProcessDrag(Pointer& pointer);
    void HandlePointerExitAndEnter(Pointer& pointer, GameObject* newEnter);

    float m_dragThreshold = k_defaultDragThreshold;
    EventToken m_stageToken;
    std::vector<Pointer> m_pointers;
};

}  // namespace engine
