/*
 * Checks what the board templates produce with the real orb template: the orb's masked sprite, the
 * pooled glow, the mask's area and the placeholder art behind the sprite table. RealBoard extends
 * the common rig with the sprite registry and a laid-out grid, and its tests create orbs on that
 * grid or read the table through the static registry. The mask test takes the plain rig, as it
 * needs neither orbs nor sprites.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardRig.h"
#include "battle/view/ReferenceVault.h"
#include "board/view/OrbController.h"
#include "board/view/OrbResources.h"
#include "board/view/OrbsGlowComponent.h"
#include "engine/draw/PlaceholderArt.h"
#include "engine/effects/SpriteMask.h"
#include "shell/PoolObjectList.h"

namespace {

using board::ElementType;
using board::OrbType;
using boardview_test::BoardRig;

constexpr int k_rows = 5;
constexpr int k_columns = 7;

// The board with its real orbs laid out, and the scene's sprite registry.
class RealBoard {
public:
    RealBoard() : m_rig(0.5625f, BoardRig::Orbs::Real) {
        auto vault =
            m_rig.Engine().Resources().Load<engine::ObjectTemplate>(board::BoardTemplates::k_referenceVaultPath);
        m_rig.Engine().Instantiate(*vault);
        // The layout takes rows before columns, while InstantiateOrb takes the column x first and
        // the row y second.
        m_rig.View().InstantiateCells(k_rows, k_columns);
        m_rig.Harness().Step();  // the sprite table is built when it starts
    }

    BoardRig m_rig;
};

TEST(BoardTemplates, TheOrbCarriesItsMaskedSpriteOnItselfAndTakesTheTablesSprites) {
    RealBoard board;
    board::BoardView& view = board.m_rig.View();
    board::OrbController* orb = view.InstantiateOrb(2, 3);
    ASSERT_NE(orb, nullptr);
    board.m_rig.Harness().Step();
    engine::GameObject& object = orb->GetGameObject();
    engine::SpriteRenderer* renderer = object.GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(orb->View(), nullptr);
    // Found looking down from the orb and looking up from it alike.
    EXPECT_EQ(orb->View()->Sprite(), renderer);
    // The anchor above the orb has a renderer too, one without a sprite. If the orb's own renderer
    // sat on a child, the search upwards would end at the anchor's instead.
    EXPECT_EQ(object.GetComponentInParent<engine::SpriteRenderer>(), renderer);
    EXPECT_EQ(renderer->MaskInteraction(), engine::SpriteMaskInteraction::VisibleInsideMask);
    EXPECT_EQ(BoardRig::SpriteName(object), "BoardOrb_Fire") << "a new orb shows what its model starts as";

    const board::OrbResources* sprites = battle::ReferenceVault::Instance()->OrbResources();
    ASSERT_NE(sprites, nullptr);
    // SetType is handed the sprite as well as the element and type, so the lookup has to name the
    // same pair, here Water and SpecialCross.
    orb->SetType(ElementType::Water, sprites->GetOrbSprites(ElementType::Water, OrbType::SpecialCross), sprites,
                 OrbType::SpecialCross);
    EXPECT_EQ(BoardRig::SpriteName(object), "Orb_Cross_Water");
    // 0.9 of a cell on screen.
    EXPECT_NEAR(renderer->Bounds().width, 0.9f * view.CellHeight(), 1e-4f);
}

TEST(BoardTemplates, AGlowFromItsPoolSwellsAnOrbOfTheBoard) {
    RealBoard board;
    engine::Engine& engine = board.m_rig.Engine();
    board::OrbController* orb = board.m_rig.View().InstantiateOrb(0, 0);
    ASSERT_NE(orb, nullptr);
    shell::PoolObjectList<board::OrbsGlowComponent> glows(
        engine, engine.Resources().Load<engine::ObjectTemplate>(board::BoardTemplates::k_orbGlowPath),
        &board.m_rig.Board(), 2);
    board::OrbsGlowComponent* glow = glows.GetObjectFromPool();
    ASSERT_NE(glow, nullptr);
    // The glow is given the controller's deactivation event together with its orb; raising that
    // event for the orb is what ends the glow further down.
    glow->PlayGlow(board.m_rig.Controller().OnDeactivateOrbs, *orb, 0.6f, 0.f);
    board.m_rig.Harness().RunFor(0.3f);
    EXPECT_TRUE(glow->IsPlaying());
    // While it plays, the glow hangs under the orb, and the orb's own scale is what grows.
    EXPECT_EQ(glow->GetGameObject().Parent(), &orb->GetGameObject());
    EXPECT_GT(orb->GetGameObject().LocalScale().x, 1.f);
    const auto* renderer = glow->GetGameObject().GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->MaskInteraction(), engine::SpriteMaskInteraction::VisibleInsideMask);

    // No frame is run between the event and the check, so the glow has to be switched off within
    // the call itself.
    board.m_rig.Controller().OnDeactivateOrbs({orb}, 0);
    EXPECT_FALSE(glow->GetGameObject().ActiveSelf()) << "back in its pool";
}

TEST(BoardTemplates, TheMaskCoversTheSevenByFiveCells) {
    BoardRig rig;
    // The cells are not laid out here, so the bounds are those the mask has from the template
    // under the default 9:16 camera.
    engine::GameObject* mask = rig.View().m_masks.front().Get();
    ASSERT_NE(mask, nullptr);
    const auto* component = mask->GetComponent<engine::SpriteMask>();
    ASSERT_NE(component, nullptr);
    const engine::Rect bounds = component->Bounds();
    EXPECT_FLOAT_EQ(bounds.width, 7.f);
    EXPECT_FLOAT_EQ(bounds.height, 5.f);
    // The mask is centred on the origin: 7 / 2 = 3.5 to the left and 5 / 2 = 2.5 down give the
    // lower left corner.
    EXPECT_FLOAT_EQ(bounds.x, -3.5f);
    EXPECT_FLOAT_EQ(bounds.y, -2.5f);
}

// One kind of orb with the shape and texture width expected of its sprites; the name serves only
// as the test's suffix.
struct SpriteRow {
    const char* name;
    OrbType orbType;
    engine::PlaceholderShape shape;
    float pixels;
};

class BoardOrbSpriteTable : public testing::TestWithParam<SpriteRow> {};

// The desktop renderer draws each sprite as its kind's shape in its element's
// colour.
TEST_P(BoardOrbSpriteTable, FiveSpritesDrawnAsTheKindsShapeInEachElementsColour) {
    RealBoard board;
    const SpriteRow& row = GetParam();
    const board::OrbResources* sprites = battle::ReferenceVault::Instance()->OrbResources();
    ASSERT_NE(sprites, nullptr);
    // In the order of the element values, since the loop casts the index to ElementType.
    const std::vector<const char*> elements{"fire", "water", "plant", "light", "shadow"};
    for (int element = 0; element < static_cast<int>(elements.size()); ++element) {
        const auto sprite = sprites->GetOrbSprites(static_cast<ElementType>(element), row.orbType);
        ASSERT_NE(sprite, nullptr) << elements[element];
        // The art is worked out from the sprite's name alone, so renaming a sprite can change its
        // shape or colour.
        const engine::PlaceholderArt art = engine::PlaceholderArt::ForName(sprite->Name());
        EXPECT_EQ(art.shape, row.shape) << sprite->Name();
        EXPECT_FLOAT_EQ(sprite->TextureRect().width, row.pixels) << sprite->Name();
        // The rule finds "light" inside "highlight" before "shadow".
        const bool lightInName = row.orbType == OrbType::HighlightOrb && element > 3;
        // Shadow, element 4, is the one case this changes: a highlight sprite for shadow is
        // expected in light's colour. Fire, water and plant are found before "light", and element
        // 3 is light anyway.
        const engine::Color expected = engine::PlaceholderArt::ElementColor(lightInName ? "light" : elements[element]);
        EXPECT_FLOAT_EQ(art.color.r, expected.r) << sprite->Name();
        EXPECT_FLOAT_EQ(art.color.g, expected.g) << sprite->Name();
        EXPECT_FLOAT_EQ(art.color.b, expected.b) << sprite->Name();
    }
}

// The test framework needs unique suffixes made of letters, digits and underscores, which a new
// row's name has to respect.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BoardOrbSpriteTable,
    testing::Values(SpriteRow{"BoardOrb", OrbType::BoardOrb, engine::PlaceholderShape::Ellipse, 180.f},
                    SpriteRow{"Horizontal", OrbType::SpecialHorizontal, engine::PlaceholderShape::HorizontalBar, 180.f},
                    SpriteRow{"Vertical", OrbType::SpecialVertical, engine::PlaceholderShape::VerticalBar, 180.f},
                    SpriteRow{"Cross", OrbType::SpecialCross, engine::PlaceholderShape::Cross, 180.f},
                    SpriteRow{"ColorBomb", OrbType::SpecialColorBomb, engine::PlaceholderShape::Star, 180.f},
                    SpriteRow{"Highlight", OrbType::HighlightOrb, engine::PlaceholderShape::Ring, 110.f}),
    [](const testing::TestParamInfo<SpriteRow>& info) { return std::string(info.param.name); });

}  // namespace
