/*
 * Pins down how UI images, labels, masks and canvases turn into pixels, using tiny scenes on a 200
 * x 200 screen. The fixture supplies an overlay canvas, AddImage places shapes on it, and Render
 * takes a capture that the assertions read either as colours or as the instance id drawn at a
 * pixel. A change to the scene shows up only after another Render. Shapes and fills are
 * table-driven, one row a case; draw order is compared with the event system's hit test. The last
 * test provokes the harness's own checks, on which the other drawing tests rely.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Sprite.h"
#include "engine/draw/DrawListBuilder.h"
#include "engine/input/Camera.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Mask.h"
#include "render/PixelHarness.h"

namespace render {
namespace {

using Rgb = PixelHarness::Rgb;
// The screen's side in pixels. Many probes below are worked out for a centre at (100, 100), so
// changing it means redoing them.
constexpr int k_size = 200;

// The sprite carries a name and no image data, which leaves the placeholder art to choose colour
// and shape from the name.
std::shared_ptr<engine::Sprite> SpriteNamed(const std::string& name) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f});
}

// An engine with one overlay canvas (one unit a pixel) on a 200 x 200 screen.
class DrawingTest : public testing::Test {
protected:
    // m_pixels needs the harness's engine, so m_harness must stay declared before it.
    DrawingTest() : m_pixels(m_harness.GetEngine(), k_size, k_size) {
        m_canvas = &AddCanvas("Canvas", 0);
    }

    // Goes into the active scene, which owns it; the reference is good until the scene drops the
    // object.
    engine::GameObject& AddCanvas(const std::string& name, int sortingOrder) {
        engine::GameObject& object = m_harness->Scenes().ActiveScene()->CreateObject(name);
        object.AddComponent<engine::Canvas>().SetSortingOrder(sortingOrder);
        object.AddComponent<engine::GraphicRaycaster>();
        return object;
    }

    // An image `size` canvas units big centred `offset` from the screen's centre.
    engine::Image& AddImage(engine::GameObject& parent, const std::string& name, engine::Vector2 size,
                            engine::Vector2 offset = {}, const std::string& sprite = "") {
        engine::GameObject& object = parent.CreateChild(name);
        // The offset follows the UI's axes, with y pointing up: {0, 30} moves the image towards
        // row 0 of the captured frame.
        object.UiRect().anchoredPosition = offset;
        object.SetUiRectSize(size);
        engine::Image& image = object.AddComponent<engine::Image>();
        // An empty name leaves the image without a sprite, which draws as a plain rectangle in the
        // image's colour, white by default.
        if (!sprite.empty()) image.SetSprite(SpriteNamed(sprite));
        return image;
    }

    // Pixel of a point given in 0..1 of a size x size square centred on the screen.
    Rgb At(float u, float v, float size = 100.f) {
        // For example At(0.5, 0.9) gives x = 100 and y = 100 + 0.4 * 100 = 140. Points count
        // upwards and pixel rows downwards, so it reads pixel (100, 60).
        const float x = k_size * 0.5f + (u - 0.5f) * size;
        const float y = k_size * 0.5f + (v - 0.5f) * size;
        return m_pixels.PixelAt(static_cast<int>(x), static_cast<int>(k_size - y));
    }

    engine::TestHarness m_harness;
    PixelHarness m_pixels;
    engine::GameObject* m_canvas = nullptr;
};

// What a pixel holds where nothing is drawn; the fill tests expect it in the part that is cut
// away.
const Rgb k_background{18, 18, 23};

// Colours worked by hand from PlaceholderArt's rule: element colours, or
// 48 + byte * 160 / 255 of the name's FNV-1a hash (low byte red).
struct ArtRow {
    // Becomes the test's suffix, so it needs to be unique and alphanumeric.
    const char* name;
    const char* sprite;
    Rgb color;
    // Which of five probe points the shape covers: a corner (0.95, 0.95), the
    // right (0.9, 0.5), the top (0.5, 0.9), the diagonals (0.8, 0.8) and (0.7, 0.7).
    const char* covers;
};

// DrawingTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PlaceholderArtTest : public DrawingTest, public testing::WithParamInterface<ArtRow> {};

TEST_P(PlaceholderArtTest, DrawsTheColourAndShapeOfTheRule) {
    const ArtRow& row = GetParam();
    AddImage(*m_canvas, "Image", {100.f, 100.f}, {}, row.sprite);
    m_pixels.Render();
    // The centre is checked first because the probes below count a point as covered only when it
    // has exactly this colour.
    EXPECT_EQ(At(0.5f, 0.5f), row.color);
    const float probes[5][2] = {{0.95f, 0.95f}, {0.9f, 0.5f}, {0.5f, 0.9f}, {0.8f, 0.8f}, {0.7f, 0.7f}};
    std::string covered;
    // Builds one digit a probe, in the order of the array. For the plain orb the corner lies 0.64
    // from the centre and misses, while (0.8, 0.8) at 0.42 is inside a circle of radius 0.5, hence
    // "01111".
    for (const auto& probe : probes) covered += At(probe[0], probe[1]) == row.color ? '1' : '0';
    EXPECT_EQ(covered, row.covers);
}

// The rows show that an element word counts in either case: orb_fire and Orb_Fire_Cross share
// {230, 80, 50}. Hashed channels can only lie between 48 and 208. The essence fits a diamond:
// (0.8, 0.8) is 0.3 + 0.3 = 0.6 from the centre along the axes and misses, (0.7, 0.7) is 0.4 and
// hits, hence "01101".
INSTANTIATE_TEST_SUITE_P(
    Rows, PlaceholderArtTest,
    testing::Values(ArtRow{"NoSprite", "", {255, 255, 255}, "11111"},
                    ArtRow{"FireOrb", "orb_fire", {230, 80, 50}, "01111"},
                    ArtRow{"WaterCreature", "Creature_Water_Big", {50, 120, 230}, "11111"},
                    ArtRow{"PlantEssence", "essence_plant", {70, 180, 70}, "01101"},
                    ArtRow{"HorizontalOrb", "orb_light_horizontal", {240, 210, 60}, "01000"},
                    ArtRow{"VerticalOrb", "orb_shadow_vertical", {130, 70, 170}, "00100"},
                    ArtRow{"CrossOrb", "Orb_Fire_Cross", {230, 80, 50}, "01100"},
                    ArtRow{"ColorBombOrb", "orb_water_bomb", {50, 120, 230}, "00100"},
                    ArtRow{"HashedButton", "ButtonGreen", {98, 98, 133}, "11111"},
                    ArtRow{"HashedBackground", "Background", {166, 54, 206}, "11111"},
                    ArtRow{"HashedIcon", "icon_coin", {120, 179, 128}, "11111"}),
    [](const testing::TestParamInfo<ArtRow>& info) { return std::string(info.param.name); });

TEST_F(DrawingTest, ColourAndAlphaTintTheShape) {
    AddImage(*m_canvas, "Image", {100.f, 100.f}, {}, "orb_fire").SetColor({0.5f, 1.f, 1.f, 0.5f});
    m_pixels.Render();
    // Half alpha over the background: (230 * 0.5 * 0.5 + 18 * 0.5, 80 * 0.5 + 18 * 0.5, 50 * 0.5 + 23 * 0.5).
    EXPECT_EQ(At(0.5f, 0.5f), (Rgb{67, 49, 37}));
}

// One fill and two probe points: the first must still be drawn, the second must be cut away.
// Together they tell a correct cut from an image that is wholly drawn or wholly missing.
struct FillRow {
    const char* name;
    engine::Image::FillMethod method;
    // The meaning depends on the method: for horizontal fills 0 is the left edge and 1 the right,
    // for vertical ones 0 is the bottom.
    int origin;
    float amount;
    float inU, inV, outU, outV;
};

class FillTest : public DrawingTest, public testing::WithParamInterface<FillRow> {};

TEST_P(FillTest, CutsTheImageFromItsOrigin) {
    const FillRow& row = GetParam();
    engine::Image& image = AddImage(*m_canvas, "Bar", {100.f, 100.f});
    image.SetType(engine::Image::Type::Filled);
    image.SetFillMethod(row.method);
    image.SetFillOrigin(row.origin);
    image.SetFillAmount(row.amount);
    m_pixels.Render();
    // The bar has no sprite, so the kept part is pure white.
    EXPECT_EQ(At(row.inU, row.inV), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(row.outU, row.outV), k_background);
}

using Fill = engine::Image::FillMethod;
// Filling 0.3 from the left keeps u from 0 to 0.3, so 0.2 is in and 0.4 out; from the right it
// keeps 0.7 to 1, so 0.8 is in and 0.6 out. Half a clockwise turn from the bottom sweeps the left
// half. Half of the quarter sweep keeps the triangle above the diagonal, with (0.2, 0.8) in and
// (0.8, 0.2) out.
INSTANTIATE_TEST_SUITE_P(
    Rows, FillTest,
    testing::Values(FillRow{"HorizontalFromLeft", Fill::Horizontal, 0, 0.3f, 0.2f, 0.5f, 0.4f, 0.5f},
                    FillRow{"HorizontalFromRight", Fill::Horizontal, 1, 0.3f, 0.8f, 0.5f, 0.6f, 0.5f},
                    FillRow{"VerticalFromBottom", Fill::Vertical, 0, 0.5f, 0.5f, 0.3f, 0.5f, 0.7f},
                    FillRow{"RadialHalfFromBottomClockwise", Fill::Radial360, 0, 0.5f, 0.2f, 0.5f, 0.8f, 0.5f},
                    FillRow{"Radial90QuarterSweep", Fill::Radial90, 0, 0.5f, 0.2f, 0.8f, 0.8f, 0.2f}),
    [](const testing::TestParamInfo<FillRow>& info) { return std::string(info.param.name); });

TEST_F(DrawingTest, TransformsRotateAndMirrorShapes) {
    // Unturned, the bar covers x 20 to 180 and y 80 to 120. After a quarter turn these swap, so
    // (100, 30) is inside and (170, 100) is not.
    engine::Image& bar = AddImage(*m_canvas, "Bar", {160.f, 40.f});
    bar.GetGameObject().SetLocalEulerAngles({0.f, 0.f, 90.f});
    m_pixels.Render();
    const int id = bar.GetGameObject().InstanceId();
    EXPECT_EQ(m_pixels.IdAt(100, 30), id);   // along the vertical
    EXPECT_EQ(m_pixels.IdAt(170, 100), 0);   // no longer along the horizontal

    // The rotation is undone first, so the second half tests mirroring alone.
    bar.GetGameObject().SetLocalEulerAngles({});
    bar.GetGameObject().SetLocalScale({-1.f, 1.f, 1.f});
    bar.SetType(engine::Image::Type::Filled);
    bar.SetFillMethod(engine::Image::FillMethod::Horizontal);
    // Filling half from the left keeps x 20 to 100; the negative x scale flips that about the
    // centre to 100 to 180, which contains 140 but not 60.
    bar.SetFillAmount(0.5f);
    m_pixels.Render();
    EXPECT_EQ(m_pixels.IdAt(140, 100), id);  // the left half of the image, mirrored to the right
    EXPECT_EQ(m_pixels.IdAt(60, 100), 0);
}

TEST_F(DrawingTest, AMaskClipsItsDescendantsToItsRectangle) {
    // The window covers 70 to 130 on both axes and its content 10 to 190. Both outer probes, x =
    // 20 and y = 135, lie inside the content, so only the mask can make them empty.
    engine::Image& window = AddImage(*m_canvas, "Window", {60.f, 60.f});
    // The mask's own image is not drawn but still sets the clipping rectangle.
    window.GetGameObject().AddComponent<engine::Mask>().SetShowMaskGraphic(false);
    engine::Image& content = AddImage(window.GetGameObject(), "Content", {180.f, 180.f});
    m_pixels.Render();
    EXPECT_EQ(m_pixels.IdAt(100, 100), content.GetGameObject().InstanceId());
    EXPECT_EQ(m_pixels.IdAt(20, 100), 0);
    EXPECT_EQ(m_pixels.IdAt(100, 135), 0);
}

// Three overlapping images: one through a camera (drawn below every overlay,
// whatever its sorting order), two on overlays where the higher sorting order
// wins though it comes first in the hierarchy. Wherever the hit test names a
// topmost object, that object is the one drawn there.
TEST_F(DrawingTest, DrawOrderIsTheHitTestsOrderWhereThreeImagesOverlap) {
    engine::GameObject& top = AddCanvas("TopCanvas", 5);
    engine::GameObject& cameraObject = m_harness->Scenes().ActiveScene()->CreateObject("Camera");
    cameraObject.SetPosition({0.f, 0.f, -10.f});
    engine::Camera& camera = cameraObject.AddComponent<engine::Camera>();
    // Its sorting order, 50, is the highest of the three, so sorting by that number alone would
    // wrongly put this canvas on top.
    engine::GameObject& world = AddCanvas("CameraCanvas", 50);
    world.GetComponent<engine::Canvas>()->SetRenderMode(engine::Canvas::RenderMode::ScreenSpaceCamera);
    world.GetComponent<engine::Canvas>()->SetWorldCamera(&camera);

    // In pixels, low covers x 10 to 130 and y 70 to 190, mid 40 to 160 on both axes, high x 70 to
    // 190 and y 10 to 130. So (100, 100) lies in all three, (60, 100) in mid and low, and (20,
    // 180) in low alone.
    engine::Image& low = AddImage(world, "Low", {120.f, 120.f}, {-30.f, -30.f});
    engine::Image& mid = AddImage(*m_canvas, "Mid", {120.f, 120.f}, {0.f, 0.f});
    engine::Image& high = AddImage(top, "High", {120.f, 120.f}, {30.f, 30.f});
    m_harness.Step();
    m_pixels.Render();

    EXPECT_EQ(m_pixels.IdAt(100, 100), high.GetGameObject().InstanceId());
    EXPECT_EQ(m_pixels.IdAt(60, 100), mid.GetGameObject().InstanceId());
    EXPECT_EQ(m_pixels.IdAt(20, 180), low.GetGameObject().InstanceId());
    int compared = 0;
    // A grid of 25 x 25 points, 2 to 194 in steps of 8, crosses the edges and overlaps of the
    // images without testing all 40000 pixels.
    for (int y = 2; y < k_size; y += 8) {
        for (int x = 2; x < k_size; x += 8) {
            // The half aims at the pixel's centre, and y is flipped because the hit test counts
            // from the bottom of the screen while IdAt counts from the top.
            const auto hits = engine::EventSystem::RaycastAll(m_harness.GetEngine(), {x + 0.5f, k_size - (y + 0.5f)});
            // The first hit is the topmost one. No hit maps to 0, the id IdAt gives where nothing
            // is drawn, so empty points are compared too.
            const int expected = hits.empty() ? 0 : hits.front().gameObject->InstanceId();
            EXPECT_EQ(m_pixels.IdAt(x, y), expected) << "at " << x << ", " << y;
            compared += expected != 0;
        }
    }
    // Makes sure enough of the 625 points met an image; a hit test that found nothing on a blank
    // frame would otherwise agree everywhere.
    EXPECT_GT(compared, 100);

    // Hidden, it leaves the next frame: the one below shows through.
    high.GetGameObject().SetActive(false);
    m_harness.Step();
    m_pixels.Render();
    EXPECT_FALSE(m_pixels.Shows(high.GetGameObject()));
    EXPECT_EQ(m_pixels.IdAt(100, 100), mid.GetGameObject().InstanceId());
}

// The harness's own checks must be able to fail: a button under a blocker,
// white text on a white button, a label with a zero-sized rectangle.
TEST_F(DrawingTest, TheHarnessReportsHiddenButtonsAndUnreadableLabels) {
    // The image gives the button its visible area and its hit area; it is white until it is
    // recoloured below.
    engine::GameObject& buttonObject = AddImage(*m_canvas, "Button", {100.f, 60.f}).GetGameObject();
    buttonObject.AddComponent<engine::Button>();
    engine::GameObject& text = buttonObject.CreateChild("Text");
    // Anchors at opposite corners tie the text's rectangle to the button's, so it follows the
    // button's size.
    text.UiRect().anchorMin = {0.f, 0.f};
    text.UiRect().anchorMax = {1.f, 1.f};
    engine::Label& label = text.AddComponent<engine::Label>();
    // The tags are markup, so the label is judged by the drawn word and not by its raw text.
    label.SetText("<b>Play</b>");
    label.SetFontSize(30.f);
    label.SetAlignment(engine::TextAlignment::Center);
    // Gets no size on purpose, which leaves its text no room to be drawn.
    engine::Label& tiny = m_canvas->CreateChild("Tiny").AddComponent<engine::Label>();
    tiny.SetText("lost");
    m_pixels.Render();
    // The button passes while its label fails: the two checks are independent, and unreadable text
    // does not count against a button.
    EXPECT_EQ(m_pixels.CheckButtons(), std::vector<std::string>{});
    EXPECT_EQ(m_pixels.CheckLabels().size(), 2u);  // white on white, and nowhere to draw

    // Each cause is removed separately: a dark button gives the white text contrast, and a size
    // gives the other label room. Both reports must then disappear.
    buttonObject.GetComponent<engine::Image>()->SetColor({0.2f, 0.3f, 0.7f, 1.f});
    tiny.GetGameObject().SetUiRectSize({100.f, 40.f});
    m_pixels.Render();
    EXPECT_EQ(m_pixels.CheckLabels(), std::vector<std::string>{});

    // Added last and as large as the screen, so it covers the button for the eye and for the hit
    // test alike.
    AddImage(*m_canvas, "Blocker", {200.f, 200.f});
    m_pixels.Render();
    EXPECT_EQ(m_pixels.CheckButtons().size(), 1u);
    m_pixels.SavePng("harness-blocked-button");
}

}  // namespace
}  // namespace render
