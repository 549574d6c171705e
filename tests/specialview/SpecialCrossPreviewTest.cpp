/*
 * Works the cross preview scene through its buttons: registers and loads the scene, picks a
 * variant, and plays its explosion until the burst hides it. The test is compiled only where
 * KARVO_DEVTOOLS is set.
 */
#if KARVO_DEVTOOLS

#include <gtest/gtest.h>

#include <string>

#include "board/view/special_cross_test.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/effects/Animator.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/testing/UiTestDriver.h"

namespace board {
namespace {

TEST(SpecialCrossPreview, ButtonsShowOneVariantAndPlayItsExplosion) {
    engine::TestHarness harness;
    special_cross_test::Register(harness->Scenes());
    harness->Scenes().LoadSceneAsync(special_cross_test::k_sceneName);
    special_cross_test* preview = nullptr;
    // The load is asynchronous, so the component is polled for up to 2 seconds and the lambda
    // leaves the pointer behind for the rest of the test.
    ASSERT_TRUE(harness.RunUntil(
        [&] {
            preview = harness->FindObjectOfType<special_cross_test>();
            return preview != nullptr;
        },
        2.0));
    ASSERT_NE(preview->plant.Get(), nullptr);

    engine::UiTestDriver ui(harness);
    // Water is picked first so that the Dark button has a shown variant to switch off.
    ASSERT_TRUE(ui.PressButton("WaterButton"));
    ASSERT_TRUE(ui.PressButton("DarkButton"));
    EXPECT_EQ(preview->SelectedElement(), preview->dark.Get());
    for (engine::GameObject* other :
         {preview->plant.Get(), preview->fire.Get(), preview->water.Get(), preview->light.Get()}) {
        EXPECT_FALSE(other->ActiveSelf()) << other->Name();
    }
    EXPECT_TRUE(preview->dark->ActiveSelf());
    // The field says dark, but the object it refers to is named Cross_Shadow.
    EXPECT_EQ(preview->dark->Name(), "Cross_Shadow");

    ASSERT_TRUE(ui.PressButton("PlayButton"));
    auto* animator = preview->dark->GetComponent<engine::Animator>();
    EXPECT_EQ(animator->CurrentStateInfo().name, "Explode");
    // The burst's end hides the variant.
    EXPECT_TRUE(harness.RunUntil([&] { return !preview->dark->ActiveSelf(); }, 2.0));
}

}  // namespace
}  // namespace board

#endif
