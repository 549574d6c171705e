/*
 * Checks the object tree and the transforms that hang on it: world values computed through
 * parents, moves between parents, sibling order, anchored rectangles and Euler angles. Local
 * values are what an object stores, and world values are worked out through its ancestors, so most
 * tests set local values on a parent and read world values on a child. The expected numbers can be
 * followed by hand, and rotated results are compared with a small tolerance.
 */
#include "engine/GameObject.h"

#include <gtest/gtest.h>

#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::TestHarness;
using engine::Vector2;
using engine::Vector3;

// Rotations go through float trigonometry, so a result that should be 0 may come out as a tiny
// fraction; exact equality would fail.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST(GameObject, WorldPositionGoesThroughParents) {
    struct Case {
        const char* name;
        Vector3 parentPosition;
        Vector3 parentAngles;
        Vector3 parentScale;
        Vector3 childLocal;
        Vector3 expectedWorld;
    };
    // Scale is applied first, then rotation, then the move. In "all three" the local point (1,0,0)
    // becomes (2,0,0), turns by 180 degrees to (-2,0,0) and moves by (1,1,0) to (-1,1,0).
    const std::vector<Case> cases = {
        {"moved", {10, 5, 0}, {}, {1, 1, 1}, {1, 2, 3}, {11, 7, 3}},
        {"scaled", {0, 0, 0}, {}, {2, 3, 1}, {1, 1, 1}, {2, 3, 1}},
        {"turned 90 about z", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
        {"turned 90 about y", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}},
        {"all three", {1, 1, 0}, {0, 0, 180}, {2, 2, 2}, {1, 0, 0}, {-1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHarness h;
        GameObject& parent = h->CreateObject("Parent");
        parent.SetLocalPosition(c.parentPosition);
        parent.SetLocalEulerAngles(c.parentAngles);
        parent.SetLocalScale(c.parentScale);
        GameObject& child = parent.CreateChild("Child");
        child.SetLocalPosition(c.childLocal);
        ExpectNear(child.Position(), c.expectedWorld);
        // The object's own position is the origin of its local space, so the way back must give
        // zero.
        ExpectNear(child.InverseTransformPoint(child.Position()), {});
        // Setting a world position has to be undone through the parent's move, turn and scale to
        // get the local one; reading it back shows that both directions agree.
        child.SetPosition({4, 4, 4});
        ExpectNear(child.Position(), {4, 4, 4});
    }
}

TEST(GameObject, ReparentingKeepsWorldOrLocalValues) {
    TestHarness h;
    GameObject& from = h->CreateObject("From");
    from.SetLocalPosition({5, 0, 0});
    GameObject& to = h->CreateObject("To");
    to.SetLocalPosition({0, 10, 0});
    to.SetLocalEulerAngles({0, 0, 90});
    to.SetLocalScale({2, 2, 2});
    GameObject& item = from.CreateChild("Item");
    item.SetLocalPosition({1, 0, 0});

    // With true the world values stay: the item remains at 5 + 1 = 6 on x. Its local position
    // under "To" therefore becomes (-5,-3,0), because (6,0,0) less (0,10,0), turned back by 90
    // degrees and halved, gives that.
    ASSERT_TRUE(item.SetParent(&to, true));
    ExpectNear(item.Position(), {6, 0, 0});
    ExpectNear(item.LossyScale(), {1, 1, 1});
    EXPECT_NEAR(item.EulerAngles().z, 0.f, 1e-3f);

    // With false the local values stay and the world position follows the new parent instead.
    ASSERT_TRUE(item.SetParent(&from, false));
    const Vector3 local = item.LocalPosition();
    ASSERT_TRUE(item.SetParent(&to, false));
    EXPECT_EQ(item.LocalPosition(), local);
    ExpectNear(item.Position(), to.TransformPoint(local));
    EXPECT_EQ(item.Parent(), &to);
}

// Either move would close a loop in the tree. A refused call returns false, logs the reason and
// leaves the old parent, here none.
TEST(GameObject, ReparentingUnderItselfIsRefused) {
    TestHarness h;
    logging::ScopedLogCapture log;
    GameObject& top = h->CreateObject("Top");
    GameObject& below = top.CreateChild("Below");
    EXPECT_FALSE(top.SetParent(&below));
    EXPECT_FALSE(top.SetParent(&top));
    EXPECT_EQ(top.Parent(), nullptr);
    EXPECT_TRUE(log.Contains("SetParent: 'Top' cannot move under itself or its descendant 'Top/Below'"));
}

TEST(GameObject, SiblingOrder) {
    TestHarness h;
    GameObject& list = h->CreateObject("List");
    for (const char* name : {"a", "b", "c", "d"}) {
        list.CreateChild(name);
    }
    auto names = [&list] {
        std::string text;
        for (GameObject* child : list.Children()) {
            text += child->Name();
        }
        return text;
    };
    list.FindChild("d")->SetAsFirstSibling();
    EXPECT_EQ(names(), "dabc");
    list.FindChild("d")->SetAsLastSibling();
    EXPECT_EQ(names(), "abcd");
    // The index counts in the list without the moved child: "a" is taken out of "abcd", and place
    // 2 of "bcd" lies between "c" and "d".
    list.FindChild("a")->SetSiblingIndex(2);
    EXPECT_EQ(names(), "bcad");
    // A negative index is taken as 0, the front.
    list.FindChild("d")->SetSiblingIndex(-5);
    EXPECT_EQ(names(), "dbca");
    EXPECT_EQ(list.FindChild("a")->SiblingIndex(), 3);
}

TEST(GameObject, UiRectFollowsAnchorsAndParentSize) {
    TestHarness h;
    GameObject& canvas = h->CreateObject("Canvas");
    canvas.SetUiRectSize({800, 600});
    canvas.SetLocalPosition({400, 300, 0});  // lower-left corner at the origin

    // Stretched over the top half, 10 units in from each side.
    GameObject& header = canvas.CreateChild("Header");
    engine::RectTransform& rect = header.UiRect();
    // The anchors mark out x 0 to 800 and y 300 to 600, an area of 800 by 300. The negative size
    // delta takes 20 off each dimension, leaving 780 by 280, centred at 10 in from each edge.
    rect.anchorMin = {0, 0.5f};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {-20, -20};
    EXPECT_EQ(header.UiRectSize(), (Vector2{780, 280}));
    EXPECT_EQ(header.WorldUiRect(), (Rect{10, 310, 780, 280}));

    // A button pinned to the top-right corner, pivot at its own corner.
    GameObject& button = canvas.CreateChild("Button");
    // The anchor corner is at (800,600), so the pivot lands at (795,595); the size taken off that
    // gives the lower-left corner (695,555).
    button.UiRect() = {{-5, -5}, {100, 40}, {1, 1}, {1, 1}, {1, 1}};
    EXPECT_EQ(button.WorldUiRect(), (Rect{695, 555, 100, 40}));

    // The canvas grows about its centre at x 400, so it now spans -100 to 900. Its right edge
    // moved by 100, and the button with it.
    canvas.SetUiRectSize({1000, 600});  // children follow their anchors
    EXPECT_EQ(header.UiRectSize(), (Vector2{980, 280}));
    EXPECT_EQ(button.WorldUiRect(), (Rect{795, 555, 100, 40}));

    // Moving by position writes the anchored position.
    button.SetPosition({500, 300, 0});
    // The top-right anchor is at (900,600), and (500,300) less that is (-400,-300).
    EXPECT_EQ(button.UiRect().anchoredPosition, (Vector2{-400, -300}));
    canvas.SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(button.WorldUiRect().Size(), (Vector2{50, 20}));
}

TEST(GameObject, EulerAnglesRoundTrip) {
    // The angles lie within 0 to 360, so they can come back unchanged: 359 must return as 359 and
    // not as -1.
    for (const Vector3 angles : {Vector3{0, 0, 0}, Vector3{0, 0, 90}, Vector3{10, 20, 30}, Vector3{80, 200, 300}, Vector3{0, 0, 359}}) {
        const Vector3 back = engine::Quaternion::FromEuler(angles).ToEuler();
        ExpectNear(back, angles);
    }
    // Local angles are kept as written, world angles come normalised.
    TestHarness h;
    GameObject& spinner = h->CreateObject("Spinner");
    spinner.SetLocalEulerAngles({0, 0, 720 + 45});
    EXPECT_EQ(spinner.LocalEulerAngles().z, 765.f);
    EXPECT_NEAR(spinner.EulerAngles().z, 45.f, 1e-3f);
}

}  // namespace
