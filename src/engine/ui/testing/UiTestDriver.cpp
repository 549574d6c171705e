/*
 * Drives UI tests by feeding touches to the engine's Input and stepping frames. Press looks up
 * what lies at the object's centre, then taps there, and its result comes from that lookup, not
 * from what the tap caused.
 */
#include "engine/ui/testing/UiTestDriver.h"

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

std::vector<RaycastResult> UiTestDriver::HitsAt(Vector2 screen) {
    Engine& engine = m_harness.GetEngine();
    Canvas::ForceUpdateCanvases(engine);
    return EventSystem::RaycastAll(engine, screen);
}

GameObject* UiTestDriver::TopmostAt(Vector2 screen) {
    const std::vector<RaycastResult> hits = HitsAt(screen);
    return hits.empty() ? nullptr : hits.front().gameObject.Get();
}

void UiTestDriver::Tap(Vector2 screen) {
    Input& input = Input::Of(m_harness.GetEngine());
    // Both events are fed before any frame runs; the two steps then play them out, the press in
    // the first and the release in the second.
    input.TouchDown(k_fingerId, screen);
    input.TouchUp(k_fingerId, screen);
    m_harness.Step();
    m_harness.Step();
}

bool UiTestDriver::Press(GameObject& object) {
    Canvas::ForceUpdateCanvases(m_harness.GetEngine());
    const std::optional<Vector2> center = UiGeometry::ScreenCenter(object);
    if (!center) {
        return false;
    }
    // Looked up before the tap, since the tap may close or move the very object being tested.
    GameObject* top = object.ActiveInHierarchy() ? TopmostAt(*center) : nullptr;
    const bool reaches = top != nullptr && top->IsChildOf(object);
    Tap(*center);
    return reaches;
}

bool UiTestDriver::PressButton(std::string_view pathOrName) {
    Engine& engine = m_harness.GetEngine();
    GameObject* object = pathOrName.find('/') != std::string_view::npos ? engine.FindPath(pathOrName) : engine.Find(pathOrName);
    return object != nullptr && Press(*object);
}

}  // namespace engine
