/*
 * Pins the lookup of element multipliers with a small fake table. The calculator takes the
 * attacker first and the defender second, while the tables it asks take the defender first, so the
 * pairs are also tried swapped to catch a mixed-up order. The tables are static state shared by
 * the whole process, which is why the test sets them itself and clears them when done.
 */
#include "battle/rules/ElementTypeDamageCalculator.h"

#include <gtest/gtest.h>

namespace battle {
namespace {

using board::ElementType;

// Water defenders have an entry for Plant attackers only (damage 1.5, mana 0.5).
class WaterAgainstPlant final : public ElementMultiplierTables {
public:
    // A missing pairing is answered with nullopt, not 1, so the default seen in the test has to
    // come from the calculator.
    std::optional<float> Damage(ElementType defender, ElementType attacker) const override {
        return defender == ElementType::Water && attacker == ElementType::Plant ? std::optional<float>(1.5f)
                                                                                : std::nullopt;
    }
    std::optional<float> Mana(ElementType defender, ElementType attacker) const override {
        return defender == ElementType::Water && attacker == ElementType::Plant ? std::optional<float>(0.5f)
                                                                                : std::nullopt;
    }
};

TEST(ElementTypeDamageCalculator, LooksUpDefenderThenAttackerWithOneAsDefault) {
    ElementTypeDamageCalculator::SetTables(nullptr);
    EXPECT_EQ(ElementTypeDamageCalculator::CalculateDamageMultiplierByElementType(ElementType::Plant, ElementType::Water),
              1.0f);
    ElementTypeDamageCalculator::SetTables(std::make_shared<WaterAgainstPlant>());
    EXPECT_EQ(ElementTypeDamageCalculator::CalculateDamageMultiplierByElementType(ElementType::Plant, ElementType::Water),
              1.5f);
    // Same pairing as above but 0.5 instead of 1.5, so reading the damage table for mana would
    // show.
    EXPECT_EQ(
        ElementTypeDamageCalculator::CalculateDamageManaMultiplierByElementType(ElementType::Plant, ElementType::Water),
        0.5f);
    // The defender has an entry, but not for this attacker; and the reverse pairing.
    EXPECT_EQ(ElementTypeDamageCalculator::CalculateDamageMultiplierByElementType(ElementType::Fire, ElementType::Water),
              1.0f);
    EXPECT_EQ(ElementTypeDamageCalculator::CalculateDamageMultiplierByElementType(ElementType::Water, ElementType::Plant),
              1.0f);
    ElementTypeDamageCalculator::SetTables(nullptr);
}

} // namespace
} // namespace battle
