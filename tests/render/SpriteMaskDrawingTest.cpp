/*
 * Checks, pixel by pixel, that sprites set to show inside masks are cut to the masks' shape. Each
 * test places masks and an orb in a small world, steps the engine and draws one frame, then asks
 * which object's id lies at chosen pixels, with 0 where there is none. Pixels on both sides of an
 * edge are probed, so a shift of a single pixel fails. Changes made after a frame need another
 * Render before they can be read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/effects/SpriteMask.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/input/Camera.h"
#include "engine/testing/TestHarness.h"
#include "render/PixelHarness.h"

namespace render {
namespace {

using engine::GameObject;
using engine::SpriteMaskInteraction;
using engine::Vector3;

// The sprite has no texture, only a size. At 100 sprite pixels a world unit, a width of 200 is 2
// units, or 100 pixels of the frame.
std::shared_ptr<engine::Sprite> SpriteOf(const std::string& name, float width, float height) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, width, height});
}

// A 200 x 200 frame seeing 4 x 4 world units, 50 pixels a unit: world (0, 0)
// is pixel (100, 100), and y grows upward in the world, downward in pixels.
class SpriteMaskPixels : public testing::Test {
protected:
    SpriteMaskPixels() : m_pixels(m_harness.GetEngine(), 200, 200) {
        GameObject& cameraObject = m_harness->CreateObject("Camera");
        cameraObject.SetTag(engine::Camera::k_mainCameraTag);
        cameraObject.SetPosition({0.f, 0.f, -10.f});
        cameraObject.AddComponent<engine::Camera>().SetOrthographicSize(2.f);
    }

    // A mask of 2 x 2 units.
    engine::SpriteMask& AddMask(Vector3 position) {
        GameObject& object = m_harness->CreateObject("Mask");
        object.SetPosition(position);
        auto& mask = object.AddComponent<engine::SpriteMask>();
        mask.SetSprite(SpriteOf("BoardMask", 200.f, 200.f));
        return mask;
    }

    // The default orb is 1 x 1 unit, 50 x 50 pixels in the frame.
    engine::SpriteRenderer& AddOrb(Vector3 position, float widthPixels = 100.f) {
        GameObject& object = m_harness->CreateObject("Orb");
        object.SetPosition(position);
        auto& renderer = object.AddComponent<engine::SpriteRenderer>();
        renderer.SetSprite(SpriteOf("BoardOrb_Fire", widthPixels, 100.f));
        renderer.SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
        return renderer;
    }

    int Id(const engine::SpriteRenderer& renderer) const { return renderer.GetGameObject().InstanceId(); }

    void Render() {
        m_harness.Step();
        m_pixels.Render();
    }

    // Must stay declared before m_pixels, whose construction uses this harness's engine.
    engine::TestHarness m_harness;
    PixelHarness m_pixels;
};

// The orb straddles the mask's top edge (pixel row 50): its rows 25 to 74 are
// cut to 50 to 74.
TEST_F(SpriteMaskPixels, AnOrbStraddlingTheMaskIsCutAtItsEdge) {
    AddMask({0.f, 0.f, 0.f});
    const engine::SpriteRenderer& orb = AddOrb({0.f, 1.f, 0.f});
    Render();
    EXPECT_EQ(m_pixels.IdAt(100, 50), Id(orb));
    EXPECT_EQ(m_pixels.IdAt(100, 74), Id(orb));
    EXPECT_EQ(m_pixels.IdAt(100, 49), 0);
    EXPECT_EQ(m_pixels.IdAt(100, 30), 0);
    EXPECT_EQ(m_pixels.PixelAt(100, 30), m_pixels.PixelAt(5, 5)) << "the cut part shows the background";
}

// The orb spans y 1.5 to 2.5 and the mask ends at 1, so they never touch. Without masking, its
// lower half fills rows 0 to 24, where row 10 is probed.
TEST_F(SpriteMaskPixels, AnOrbOneCellAboveTheMaskDrawsNoPixelUnlessItIgnoresMasks) {
    AddMask({0.f, 0.f, 0.f});
    engine::SpriteRenderer& orb = AddOrb({0.f, 2.f, 0.f});
    Render();
    EXPECT_FALSE(m_pixels.Shows(orb.GetGameObject()));

    orb.SetMaskInteraction(SpriteMaskInteraction::None);
    Render();
    EXPECT_EQ(m_pixels.IdAt(100, 10), Id(orb));
}

// Clipped to the masks themselves, not to the box around them: the gap
// between two masks (pixels 88 to 111) stays empty.
TEST_F(SpriteMaskPixels, AnOrbAcrossTwoMasksShowsInBothAndNotInTheGap) {
    // This mask ends at x -0.25, which is 100 - 12.5 = 87.5 in pixels; hence column 87 is drawn
    // and 88 is not.
    AddMask({-1.25f, 0.f, 0.f});
    AddMask({1.25f, 0.f, 0.f});
    const engine::SpriteRenderer& orb = AddOrb({0.f, 0.f, 0.f}, 300.f);
    Render();
    EXPECT_EQ(m_pixels.IdAt(70, 100), Id(orb));
    EXPECT_EQ(m_pixels.IdAt(130, 100), Id(orb));
    EXPECT_EQ(m_pixels.IdAt(100, 100), 0);
    EXPECT_EQ(m_pixels.IdAt(87, 100), Id(orb));
    EXPECT_EQ(m_pixels.IdAt(88, 100), 0);
}

// With no mask to be inside of, the orb is hidden entirely rather than drawn uncut, and it returns
// once the mask is active again.
TEST_F(SpriteMaskPixels, WithNoActiveMaskAnOrbShownInsideMasksIsHidden) {
    engine::SpriteMask& mask = AddMask({0.f, 0.f, 0.f});
    const engine::SpriteRenderer& orb = AddOrb({0.f, 0.f, 0.f});
    mask.GetGameObject().SetActive(false);
    Render();
    EXPECT_FALSE(m_pixels.Shows(orb.GetGameObject()));

    mask.GetGameObject().SetActive(true);
    Render();
    EXPECT_EQ(m_pixels.IdAt(100, 100), Id(orb));
}

}  // namespace
}  // namespace render
