/*
 * Checks which cells each special reaches, that a special fires once, how Set treats an orb's
 * special, and how cells compare through pointers. Each reach row passes its table value through
 * CrossReachFromTable and then into ThrowSpecial. The expected cells are compared in order, so a
 * changed walking order fails as well as a wrong cell.
 */
#include "board/rules/OrbControllerNoView.h"
#include "board/rules/SpecialNoView.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using Cells = std::vector<Vector2Integer>;

// The name is printed when a row fails, since one test loops over the whole table.
struct ReachCase {
    const char* name;
    OrbType type;
    Vector2Integer position;
    float crossReach; // the tables' value, before truncation
    Cells expected;
};

// Reaches worked from the rules: a cross walks distance 1..n, each distance up, down,
// left, right, keeping cells on the board; row and column specials take the rest of their
// line in ascending order; a colour bomb answers nothing itself.
const ReachCase k_reaches[] = {
    {"CrossAtCornerReachTwo", OrbType::SpecialCross, {0, 0}, 2.0f, {{0, 1}, {1, 0}, {0, 2}, {2, 0}}},
    {"CrossInMiddleReachOne", OrbType::SpecialCross, {3, 2}, 1.0f, {{3, 3}, {3, 1}, {2, 2}, {4, 2}}},
    {"CrossReachTruncatesTowardZero", OrbType::SpecialCross, {6, 4}, 2.9f, {{6, 3}, {5, 4}, {6, 2}, {4, 4}}},
    {"CrossReachBelowOneIsEmpty", OrbType::SpecialCross, {3, 2}, 0.99f, {}},
    {"CrossReachNaNIsEmpty", OrbType::SpecialCross, {3, 2}, std::numeric_limits<float>::quiet_NaN(), {}},
    {"CrossHugeReachStopsAtTheBoard", OrbType::SpecialCross, {3, 2}, 1e30f,
     {{3, 3}, {3, 1}, {2, 2}, {4, 2}, {3, 4}, {3, 0}, {1, 2}, {5, 2}, {0, 2}, {6, 2}}},
    {"RowSpecialAtTopRight", OrbType::SpecialHorizontal, {6, 4}, 1.0f, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}},
    {"ColumnSpecialAtBottom", OrbType::SpecialVertical, {2, 0}, 1.0f, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
    {"ColorBombAnswersNothingItself", OrbType::SpecialColorBomb, {3, 2}, 1.0f, {}},
};

TEST(SpecialNoView, ReachesOfEverySpecial) {
    for (const ReachCase& c : k_reaches) {
        // A fresh orb per row, since a fired one answers nothing more. The 5 is rows and the 7
        // columns. With 2.9 cut to 2, the cross at (6,4) finds only down and left on the board, at
        // distances 1 and 2: four cells.
        OrbControllerNoView orb(ElementType::Fire, c.type);
        EXPECT_EQ(orb.ThrowSpecial(c.position, 5, 7, CrossReachFromTable(c.crossReach)), c.expected) << c.name;
    }
}

TEST(OrbControllerNoView, AFiredSpecialNeverFiresAgainButKeepsItsType) {
    OrbControllerNoView orb(ElementType::Water, OrbType::SpecialVertical);
    EXPECT_EQ(orb.ThrowSpecial({2, 0}, 5, 7, 1).size(), 4u);
    EXPECT_TRUE(orb.ThrowSpecial({2, 0}, 5, 7, 1).empty());
    // The type alone does not tell whether an orb can still fire; HasSpecial turns false while
    // OrbType stays.
    EXPECT_EQ(orb.OrbType(), OrbType::SpecialVertical);
    EXPECT_FALSE(orb.HasSpecial());
}

TEST(OrbControllerNoView, SetClearsOrKeepsTheSpecialByOrbType) {
    OrbControllerNoView bomb(ElementType::Fire, OrbType::SpecialColorBomb);
    EXPECT_TRUE(bomb.IsColorBomb());
    bomb.Set(ElementType::Water, OrbType::BoardOrb);
    EXPECT_FALSE(bomb.HasSpecial());

    OrbControllerNoView cross(ElementType::Fire, OrbType::SpecialCross);
    cross.Set(ElementType::Water, OrbType::HighlightOrb); // the view's highlight keeps the special
    // The cross survives although OrbType now says HighlightOrb, so the two must not be derived
    // from each other.
    EXPECT_TRUE(cross.IsSpecialCross());
    EXPECT_EQ(cross.ElementType(), ElementType::Water);
    EXPECT_EQ(cross.OrbType(), OrbType::HighlightOrb);
}

TEST(Vector2IntegerComparer, EqualCellsAreOneKeyWithHashXorY) {
    // Two separate objects, so equality must come from the coordinates and not the addresses. The
    // hash is 2 xor 3, binary 10 xor 11, which is 1.
    const Vector2Integer a{2, 3};
    const Vector2Integer b{2, 3};
    EXPECT_TRUE(Vector2IntegerComparer{}(&a, &b));
    EXPECT_FALSE(Vector2IntegerComparer{}(&a, nullptr));
    EXPECT_TRUE(Vector2IntegerComparer{}(static_cast<const Vector2Integer*>(nullptr), nullptr));
    EXPECT_EQ(Vector2IntegerComparer::GetHashCode(a), 1);
    EXPECT_EQ(Vector2IntegerComparer::GetHashCode(nullptr), 0);
}

} // namespace
} // namespace board
