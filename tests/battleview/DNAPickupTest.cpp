/*
 * Follows a DNA pickup from its drop to its disappearance, with and without an egg, and checks
 * which essence sprite belongs to an element. The pickup is instantiated from its template under
 * an enemy, SetDNA starts it, and the fake clock is then moved through the fall (the first 0.5 s)
 * and the showing of the amount (the next 0.5 s).
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/view/BattleTemplates.h"
#include "battle/view/DNAController.h"
#include "battle/view/DNAResources.h"
#include "battle/view/DNAView.h"
#include "battleview/BattleViewRig.h"

namespace battleview_test {
namespace {

using board::ElementType;

struct PickupCase {
    std::string name;
    bool eggDropped;
};

class DNAPickup : public testing::TestWithParam<PickupCase> {};

TEST_P(DNAPickup, FallsShowsItsAmountThenHides) {
    const bool egg = GetParam().eggDropped;
    BattleViewRig rig;
    engine::GameObject& enemy = rig.Rect("CNT_Alien", {200.f, 400.f}, {200.f, 200.f});
    // Hanging under the enemy makes the pickup's local position relative to it, so the x of 0
    // expected after the fall is the enemy's own centre.
    engine::GameObject& pickup = rig.Instantiate(battle::BattleTemplates::k_dnaPickupPath, &enemy);
    auto& controller = *pickup.GetComponent<battle::DNAController>();
    battle::DNAView& view = *controller.m_dnaView;
    auto sprite = std::make_shared<engine::Sprite>("EssenceWater", nullptr, engine::Rect{});
    rig.Frames(1);

    controller.SetDNA(3, sprite, egg);
    EXPECT_EQ(view.m_amountText->Text(), "x 3");
    EXPECT_EQ(view.m_dnaImage->GetSprite(), sprite);

    rig.RunFor(0.25);
    if (egg) {
        EXPECT_GT(view.m_eggText->Alpha(), 0.f);
        EXPECT_LT(view.m_eggText->Alpha(), 1.f) << "fading in with the fall";
    }
    // Brings the time to 0.5 s, the end of the fall: the egg text is complete by now, while the
    // amount is only about to fade in.
    rig.RunFor(0.25);
    EXPECT_NEAR(pickup.LocalPosition().x, 0.f, 1e-3f);
    EXPECT_NEAR(pickup.LocalPosition().y, battle::DNAView::k_fellYposition, 1e-3f);
    EXPECT_NEAR(view.m_amountText->Alpha(), 0.f, 1e-3f) << "the amount shows after the fall";
    EXPECT_FLOAT_EQ(view.m_eggText->Alpha(), egg ? 1.f : 0.f);
    // Without an egg the text is kept out of sight twice over, by alpha 0 and by scale 0.
    EXPECT_FLOAT_EQ(view.m_eggText->GetGameObject().LocalScale().x, egg ? 1.f : 0.f);
    EXPECT_TRUE(pickup.ActiveSelf());

    // Stops two frames short of 1.0 s to prove that the pickup is not hidden early; the two frames
    // after it cross the end.
    rig.RunFor(0.5 - 2 * BattleViewRig::k_frame);
    EXPECT_TRUE(pickup.ActiveSelf());
    rig.RunFor(2 * BattleViewRig::k_frame);
    EXPECT_FLOAT_EQ(view.m_amountText->Alpha(), 1.f);
    EXPECT_FALSE(pickup.ActiveSelf()) << "hidden once shown";
}

INSTANTIATE_TEST_SUITE_P(DNAController, DNAPickup,
                         testing::Values(PickupCase{"WithoutEgg", false}, PickupCase{"WithEgg", true}),
                         [](const testing::TestParamInfo<PickupCase>& info) { return info.param.name; });

TEST(DNAResources, GivesEachElementItsEssenceAndAnUnknownElementNone) {
    BattleViewRig rig;
    battle::DNAResources& dna = battle::BattleTemplates::AddDNAResources(rig.Rect("Resources", {}, {}));
    EXPECT_EQ(dna.GetDNASprites(ElementType::Plant)->Name(), "EssencePlant");
    EXPECT_EQ(dna.GetDNASprites(ElementType::Count), nullptr);
}

}  // namespace
}  // namespace battleview_test
