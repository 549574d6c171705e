#pragma once

#include <string_view>
#include <vector>

#include "engine/Vector.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/GraphicRaycaster.h"

namespace engine {

// Presses UI the way a finger does, for tests: through the touch feed, the
// hit test and the event system, one frame for the finger going down and the
// next for it coming up. Needs an enabled EventSystem in the scene.
class UiTestDriver {
public:
    static constexpr int k_fingerId = 0;

    explicit UiTestDriver(TestHarness& harness) : m_harness(harness) {}

    // Finds the object by path ("Canvas/Popup/OK", when the text has a "/") or
    // by name and taps the centre of its rectangle. Answers whether the tap
    // could reach it: the object exists, is active, and the topmost hit there
    // is the object or something under it. The tap is made either way when
    // the object exists, so a blocked press lands on the blocker as it would.
    bool PressButton(std::string_view pathOrName);
    bool Press(GameObject& object);
    // Down this frame, up the next (two frames run).
    void Tap(Vector2 screen);

    // The topmost object under a screen point, after bringing the layout up to date.
    GameObject* TopmostAt(Vector2 screen);
    std::vector<RaycastResult> HitsAt(Vector2 screen);

private:
    TestHarness& m_harness;
};

}  // namespace engine
