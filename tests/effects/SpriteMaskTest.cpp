/*
 * Checks which masks clip a sprite or a particle system, and whether it is drawn at all, by
 * reading the draw list instead of pixels. Each case takes a fresh scene with a camera, a mask and
 * an orb, changes it, builds the list and looks up the item by object id. The expected rectangles
 * follow from the scene's fixed scale of 50 screen pixels a unit. The orb cases run without a
 * single frame, since the list is built straight from the current scene.
 */
#include "engine/effects/SpriteMask.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/draw/DrawListBuilder.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/input/Camera.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"

namespace effectstest {
namespace {

using engine::DrawItem;
using engine::GameObject;
using engine::Rect;
using engine::SpriteMaskInteraction;
using engine::Vector3;

std::shared_ptr<engine::Sprite> SquareSprite(const std::string& name, float pixels) {
    return std::make_shared<engine::Sprite>(name, nullptr, Rect{0.f, 0.f, pixels, pixels});
}

// A 200 x 200 screen seeing 4 x 4 world units (50 pixels a unit) around the
// origin, a mask of a 200 x 200 pixel sprite (2 x 2 units) at the origin, and
// an orb of a 100 x 100 pixel sprite (1 x 1 unit).
struct MaskScene {
    MaskScene() {
        // The orthographic size of 2 is half the visible height: 4 units on 200 pixels are 50 a
        // unit, and the world origin falls on pixel 100, 100.
        engine::Screen::Of(h.GetEngine()).SetResolution(200, 200);
        GameObject& cameraObject = h->CreateObject("Camera");
        cameraObject.SetTag(engine::Camera::k_mainCameraTag);
        cameraObject.SetPosition({0.f, 0.f, -10.f});
        cameraObject.AddComponent<engine::Camera>().SetOrthographicSize(2.f);
        mask = &AddMask("Mask", {0.f, 0.f, 0.f});
        GameObject& orbObject = h->CreateObject("Orb");
        orb = &orbObject.AddComponent<engine::SpriteRenderer>();
        orb->SetSprite(SquareSprite("BoardOrb_Fire", 100.f));
        // With this setting the orb depends on masks; rows that want it drawn freely switch it to
        // None.
        orb->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
    }

    // Used for the scene's own mask and for extra ones, which gives them all the same 2 x 2 unit
    // size.
    engine::SpriteMask& AddMask(const std::string& name, Vector3 position) {
        GameObject& object = h->CreateObject(name);
        object.SetPosition(position);
        auto& added = object.AddComponent<engine::SpriteMask>();
        added.SetSprite(SquareSprite("BoardMask", 200.f));
        return added;
    }

    // The orb's item in the frame's draw list; null when it draws nothing.
    std::optional<DrawItem> OrbItem() {
        // The list is local to this call, so the item is returned as a copy and does not follow
        // later changes to the scene.
        const engine::DrawList list = engine::DrawListBuilder::Build(h.GetEngine());
        for (const DrawItem& item : list.items) {
            if (item.objectId == orb->GetGameObject().InstanceId()) return item;
        }
        return std::nullopt;
    }

    engine::TestHarness h;
    engine::SpriteMask* mask = nullptr;
    engine::SpriteRenderer* orb = nullptr;
};

struct MaskRow {
    const char* name;
    std::function<void(MaskScene&)> arrange;
    bool draws;
    std::vector<Rect> masks;  // screen pixels the orb's item is clipped to
};

// The mask spans -1 to 1 unit on both axes: 100 - 50 = 50 to 100 + 50 = 150, so 100 pixels wide
// and high.
const Rect k_maskOnScreen{50.f, 50.f, 100.f, 100.f};

TEST(SpriteMask, AnOrbShownInsideMasksDrawsOnlyWhereAnActiveMaskCoversIt) {
    // The orb reaches 0.5 units from its centre. At y = 1 it spans 0.5 to 1.5 and overlaps the
    // mask, which ends at 1; at y = 2 it starts at 1.5 and misses it. At x = 1.5 it starts exactly
    // at 1, and a shared edge does not count as overlap.
    const std::vector<MaskRow> rows = {
        {"inside", [](MaskScene&) {}, true, {k_maskOnScreen}},
        {"straddling the top edge", [](MaskScene& t) { t.orb->GetGameObject().SetPosition({0.f, 1.f, 0.f}); },
         true, {k_maskOnScreen}},
        {"above the mask: one cell up", [](MaskScene& t) { t.orb->GetGameObject().SetPosition({0.f, 2.f, 0.f}); },
         false, {}},
        {"touching the edge only", [](MaskScene& t) { t.orb->GetGameObject().SetPosition({1.5f, 0.f, 0.f}); },
         false, {}},
        {"not set to masks: drawn outside",
         [](MaskScene& t) {
             t.orb->SetMaskInteraction(SpriteMaskInteraction::None);
             t.orb->GetGameObject().SetPosition({0.f, 2.f, 0.f});
         },
         true, {}},
        {"not set to masks: not clipped where it straddles",
         [](MaskScene& t) {
             t.orb->SetMaskInteraction(SpriteMaskInteraction::None);
             t.orb->GetGameObject().SetPosition({0.f, 1.f, 0.f});
         },
         true, {}},
        {"the mask's object inactive: reveals nothing", [](MaskScene& t) { t.mask->GetGameObject().SetActive(false); },
         false, {}},
        {"the mask disabled: reveals nothing", [](MaskScene& t) { t.mask->SetEnabled(false); }, false, {}},
        {"the mask inactive hides nothing either",
         [](MaskScene& t) {
             t.mask->GetGameObject().SetActive(false);
             t.orb->SetMaskInteraction(SpriteMaskInteraction::None);
         },
         true, {}},
        {"a mask without a sprite reveals nothing", [](MaskScene& t) { t.mask->SetSprite(nullptr); }, false, {}},
        {"the mask squeezed vertically by its scale",
         [](MaskScene& t) {
             // Half the height leaves the mask from -0.5 to 0.5, or pixels 75 to 125. The orb at
             // 0.75 starts at 0.25 and still overlaps. The z scale of 0 does not stop the mask
             // from working.
             t.mask->GetGameObject().SetLocalScale({1.f, 0.5f, 0.f});
             t.orb->GetGameObject().SetPosition({0.f, 0.75f, 0.f});
         },
         true, {{50.f, 75.f, 100.f, 50.f}}},
        {"the mask under a moved parent",
         [](MaskScene& t) {
             GameObject& board = t.h->CreateObject("Board");
             board.SetPosition({1.f, 0.f, 0.f});
             // With false the mask keeps its local position of zero and so moves to the board's x
             // = 1. It then spans 0 to 2, which is pixels 100 to 200.
             t.mask->GetGameObject().SetParent(&board, false);
             t.orb->GetGameObject().SetPosition({0.5f, 0.f, 0.f});
         },
         true, {{100.f, 50.f, 100.f, 100.f}}},
        {"across two masks: clipped to both",
         [](MaskScene& t) {
             // The second mask spans 1.5 to 3.5, pixels 175 to 275; its rectangle is not cut at
             // the screen's 200. The orb spans 0.75 to 1.75 and touches both masks, though there
             // is a gap between them.
             t.AddMask("Mask2", {2.5f, 0.f, 0.f});
             t.orb->GetGameObject().SetPosition({1.25f, 0.f, 0.f});
         },
         true, {k_maskOnScreen, {175.f, 50.f, 100.f, 100.f}}},
        {"a second mask it does not touch is left out", [](MaskScene& t) { t.AddMask("Far", {-5.f, 0.f, 0.f}); },
         true, {k_maskOnScreen}},
    };
    for (const MaskRow& row : rows) {
        SCOPED_TRACE(row.name);
        MaskScene t;
        row.arrange(t);
        const std::optional<DrawItem> item = t.OrbItem();
        // Settles whether there is an item before it is read. A failed assertion ends the whole
        // test, so the rows after it do not run.
        ASSERT_EQ(item.has_value(), row.draws);
        if (!item) continue;
        // The sizes must agree first, because the loop uses one index for both lists.
        ASSERT_EQ(item->masks.size(), row.masks.size());
        for (std::size_t i = 0; i < row.masks.size(); ++i) {
            EXPECT_NEAR(item->masks[i].x, row.masks[i].x, 1e-3f) << i;
            EXPECT_NEAR(item->masks[i].y, row.masks[i].y, 1e-3f) << i;
            EXPECT_NEAR(item->masks[i].width, row.masks[i].width, 1e-3f) << i;
            EXPECT_NEAR(item->masks[i].height, row.masks[i].height, 1e-3f) << i;
        }
    }
}

TEST(SpriteMask, AParticleSystemShownInsideMasksIsHiddenOutsideThem) {
    MaskScene t;
    engine::TestHarness& h = t.h;
    GameObject& sparks = h->CreateObject("Sparks");
    engine::ParticleSettings settings;
    settings.maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    auto& particles = sparks.AddComponent<engine::ParticleSystem>(settings);
    // The frame lets the system start by itself; the assertion keeps a system that is not playing
    // from passing as one hidden by the mask.
    h.Step();
    ASSERT_TRUE(particles.IsPlaying());
    // Builds a new list on each call, so the changes below show without running another frame.
    const auto marker = [&]() -> std::optional<DrawItem> {
        for (const DrawItem& item : engine::DrawListBuilder::Build(h.GetEngine()).items) {
            if (item.objectId == sparks.InstanceId()) return item;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(marker().has_value());
    EXPECT_EQ(marker()->masks.size(), 1u);
    // The mask's top edge is at y = 1, so the system's position is now half a unit above it.
    sparks.SetPosition({0.f, 1.5f, 0.f});
    EXPECT_FALSE(marker().has_value());
    // Settings() gives access to the live settings: the system, still outside the mask, is drawn
    // again and without clipping.
    particles.Settings().maskInteraction = SpriteMaskInteraction::None;
    ASSERT_TRUE(marker().has_value());
    EXPECT_TRUE(marker()->masks.empty());
}

}  // namespace
}  // namespace effectstest
