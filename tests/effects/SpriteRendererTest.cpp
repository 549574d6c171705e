/*
 * Pins down where sprites and lines end up in world space. The first test runs a table of
 * placements: every row gets its own harness and object, so a parent or transform from one row
 * cannot leak into the next, while the texture and sprite are shared by all rows. The second test
 * keeps one line through a series of calls, where each expectation depends on the points and the
 * space set before it.
 */
#include "engine/effects/SpriteRenderer.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/LineRenderer.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"

namespace effectstest {
namespace {

using engine::GameObject;
using engine::Rect;
using engine::TestHarness;
using engine::Vector3;

struct BoundsRow {
    const char* name;
    bool withSprite;
    std::function<void(GameObject&)> place;
    // Minimum corner first, then the size. For the scaled row, 2 x 1 units times (2, 3) gives 4 x
    // 3, so the corner sits at (-2, -1.5).
    Rect expected;
};

// A 200 x 100 pixel sprite is 2 x 1 world units, centred on its object.
TEST(SpriteRenderer, BoundsFollowTheSpriteSizeAndTheTransform) {
    const std::vector<BoundsRow> rows = {
        {"at the origin", true, [](GameObject&) {}, {-1.f, -0.5f, 2.f, 1.f}},
        {"moved", true, [](GameObject& o) { o.SetLocalPosition({3, 4, 5}); }, {2.f, 3.5f, 2.f, 1.f}},
        {"scaled", true, [](GameObject& o) { o.SetLocalScale({2, 3, 1}); }, {-2.f, -1.5f, 4.f, 3.f}},
        {"turned a quarter", true, [](GameObject& o) { o.SetLocalEulerAngles({0, 0, 90}); }, {-0.5f, -1.f, 1.f, 2.f}},
        {"flipped: a centred sprite stays where it was", true,
         [](GameObject& o) { o.GetComponent<engine::SpriteRenderer>()->SetFlipX(true); }, {-1.f, -0.5f, 2.f, 1.f}},
        {"under a moved and scaled parent", true,
         [](GameObject& o) {
             GameObject& parent = o.GetEngine().CreateObject("Board");
             parent.SetLocalPosition({10, 0, 0});
             parent.SetLocalScale({0.5f, 0.5f, 1});
             // The position set afterwards is local to the parent. The centre is 10 + 2 * 0.5 = 11
             // across and 2 * 0.5 = 1 up, and the size halves to 1 x 0.5, so the corner is (10.5,
             // 0.75).
             o.SetParent(&parent, false);
             o.SetLocalPosition({2, 2, 0});
         },
         {10.5f, 0.75f, 1.f, 0.5f}},
        {"without a sprite: an empty box at the position", false, [](GameObject& o) { o.SetLocalPosition({3, 4, 0}); },
         {3.f, 4.f, 0.f, 0.f}},
    };
    auto texture = std::make_shared<engine::Texture>("orbs", 512, 512);
    auto sprite = std::make_shared<engine::Sprite>("BoardOrb_Fire", texture, Rect{0, 0, 200, 100});
    for (const BoundsRow& row : rows) {
        SCOPED_TRACE(row.name);
        TestHarness h;
        GameObject& orb = h->CreateObject("Orb");
        auto& renderer = orb.AddComponent<engine::SpriteRenderer>();
        if (row.withSprite) {
            renderer.SetSprite(sprite);
        }
        // Runs after the component and sprite are in place, because the flipped row looks the
        // renderer up on the object.
        row.place(orb);
        const Rect bounds = renderer.Bounds();
        EXPECT_NEAR(bounds.x, row.expected.x, 1e-5f);
        EXPECT_NEAR(bounds.y, row.expected.y, 1e-5f);
        EXPECT_NEAR(bounds.width, row.expected.width, 1e-5f);
        EXPECT_NEAR(bounds.height, row.expected.height, 1e-5f);
    }
}

TEST(LineRenderer, PointsReadInWorldSpaceWhicheverSpaceTheLineUses) {
    TestHarness h;
    GameObject& trail = h->CreateObject("Trail");
    trail.SetLocalPosition({1, 2, 0});
    auto& line = trail.AddComponent<engine::LineRenderer>();
    // Index 1 is accepted without a call to SetPositionCount, so a new line already has two
    // points.
    line.SetPosition(1, {3, 0, 0});
    EXPECT_EQ(line.WorldPosition(1), (Vector3{3, 0, 0}));
    // The stored point is kept and only its meaning changes: (3, 0, 0) is now local, and the
    // object's (1, 2, 0) is added to it on reading.
    line.SetUseWorldSpace(false);
    EXPECT_EQ(line.WorldPosition(1), (Vector3{4, 2, 0}));

    logging::ScopedLogCapture log;
    // An index equal to the count is refused with a log line and does not grow the line. The
    // capture has to exist before this call to see the message.
    line.SetPosition(2, {9, 9, 9});
    EXPECT_EQ(line.PositionCount(), 2);
    EXPECT_TRUE(log.Contains("LineRenderer on 'Trail': SetPosition index 2 out of bounds (count 2)"));
    line.SetPositionCount(3);
    line.SetPosition(2, {9, 9, 9});
    EXPECT_EQ(line.GetPosition(2), (Vector3{9, 9, 9}));
}

}  // namespace
}  // namespace effectstest
