/*
 * Checks the cells each special marker throws at and how an orb's marker follows its type. The
 * parameterised suite finds the marker by orb type and compares its cells for one position; the
 * other test takes a single orb through a chain of types, each step starting from the marker the
 * last one left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/rules/BoardModel.h"
#include "board/view/OrbController.h"
#include "board/view/Special.h"
#include "orbview/OrbRig.h"

namespace board {
namespace {

constexpr int k_rows = BoardModel::k_rowCount;
constexpr int k_columns = BoardModel::k_columnCount;

struct ThrowCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    std::string name;
    OrbType type;
    Vector2Integer position;
    std::vector<Vector2Integer> expected;
};

class SpecialThrow : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(SpecialThrow, GivesTheShapeOfItsKind) {
    const ThrowCase& c = GetParam();
    const Special* marker = Special::ForOrbType(c.type);
    ASSERT_NE(marker, nullptr);
    // Vectors compare element by element, so the order of the cells counts too.
    EXPECT_EQ(marker->ThrowSpecial(c.position, k_rows, k_columns), c.expected);
}

// Cells are (x, y) with x as the column. From {3, 2} the row gives x 0 to 6 without 3, and from
// {6, 4} the column gives y 0 to 3, so these lists hold for seven columns and five rows.
INSTANTIATE_TEST_SUITE_P(
    Markers, SpecialThrow,
    ::testing::Values(
        ThrowCase{"CrossAtCornerKeepsTheTwoNeighboursOnTheBoard", OrbType::SpecialCross, {0, 0}, {{0, 1}, {1, 0}}},
        ThrowCase{"CrossInsideGoesUpDownLeftRight", OrbType::SpecialCross, {3, 2}, {{3, 3}, {3, 1}, {2, 2}, {4, 2}}},
        ThrowCase{"HorizontalTakesTheRestOfTheRowByX",
                  OrbType::SpecialHorizontal,
                  {3, 2},
                  {{0, 2}, {1, 2}, {2, 2}, {4, 2}, {5, 2}, {6, 2}}},
        ThrowCase{
            "VerticalTakesTheRestOfTheColumnByY", OrbType::SpecialVertical, {6, 4}, {{6, 0}, {6, 1}, {6, 2}, {6, 3}}},
        ThrowCase{"ColorBombGivesNothing", OrbType::SpecialColorBomb, {3, 2}, {}}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return info.param.name; });

TEST(OrbControllerMarker, FollowsTheOrbTypeAndKeepsItForUnknownValues) {
    testing::OrbRig rig;
    OrbController& orb = *rig.orb;
    EXPECT_EQ(orb.Special(), nullptr);

    orb.SetSpecial(OrbType::SpecialCross);
    EXPECT_NE(dynamic_cast<const CrossSpecial*>(orb.Special()), nullptr);
    EXPECT_TRUE(orb.IsSpecialCross());
    EXPECT_FALSE(orb.IsColorBomb());

    orb.SetSpecial(OrbType::SpecialColorBomb);
    EXPECT_TRUE(orb.IsColorBomb());
    EXPECT_FALSE(orb.IsSpecialCross());

    // Beyond the special types the marker stays as it was.
    orb.SetSpecial(OrbType::HighlightOrb);
    EXPECT_TRUE(orb.IsColorBomb());

    orb.SetSpecial(OrbType::SpecialHorizontal);
    EXPECT_NE(dynamic_cast<const HorizontalSpecial*>(orb.Special()), nullptr);
    orb.SetSpecial(OrbType::SpecialVertical);
    EXPECT_NE(dynamic_cast<const VerticalSpecial*>(orb.Special()), nullptr);

    // SetType sets the marker along with the element: the vertical marker from the step before is
    // cleared by an ordinary board orb.
    orb.SetType(ElementType::Water, nullptr, nullptr, OrbType::BoardOrb);
    EXPECT_EQ(orb.Special(), nullptr);
}

}  // namespace
}  // namespace board
