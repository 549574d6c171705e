/*
 * Drives a HorizontalScrollSnap through calls and touches, then checks where its content rests,
 * which page it names and which ends it reports. The fixture lays three pages side by side in one
 * content object, and a listener collects the reported pages in `ended`. A snap takes time, so the
 * tests run the harness before they read its result, while a jump by index is read at once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/HorizontalScrollSnap.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// Three pages of 400 under a 400-wide pager.
class Pager : public ::testing::Test {
protected:
    // The initialisers use `scene`, then `view`, so both must stay declared ahead of `content`
    // below.
    Pager() : view(scene.Rect("Pager", {0.f, 0.f}, {400.f, 300.f})), content(scene.Rect("Content", {}, {1200.f, 300.f}, &view, false)) {
        pager = &view.AddComponent<engine::HorizontalScrollSnap>();
        pager->SetContent(&content);
        for (int i = 0; i < 3; ++i) {
            // Page i sits 400 * i right of the content's centre, so it fills the view when the
            // content stands at -400 * i, e.g. -800 for page 2.
            scene.Rect("Page" + std::to_string(i), {400.f * static_cast<float>(i), 0.f}, {400.f, 300.f}, &content, false);
        }
        pager->OnSnapEnded().AddListener([this](int page) { ended.push_back(page); });
    }

    float ContentX() { return content.UiRect().anchoredPosition.x; }

    uitest::UiScene scene;
    GameObject& view;
    GameObject& content;
    engine::HorizontalScrollSnap* pager = nullptr;
    std::vector<int> ended;
};

TEST_F(Pager, SnapsPageByPageAndReportsEachEnd) {
    EXPECT_EQ(pager->ElementCount(), 3);
    pager->SnapToNext();
    scene.harness.RunFor(0.1);
    // The page changes when the snap lands, not when it starts: at 0.1 s the content is still
    // between the two pages.
    EXPECT_EQ(pager->CurrentPage(), 0);
    EXPECT_LT(ContentX(), 0.f);
    EXPECT_GT(ContentX(), -400.f);
    scene.harness.RunFor(0.2);
    EXPECT_EQ(pager->CurrentPage(), 1);
    EXPECT_FLOAT_EQ(ContentX(), -400.f);
    EXPECT_EQ(ended, (std::vector<int>{1}));

    pager->SnapToNext();
    pager->SnapToNext();  // past the last page: stays on it
    scene.harness.RunFor(0.5);
    EXPECT_EQ(pager->CurrentPage(), 2);
    EXPECT_FLOAT_EQ(ContentX(), -800.f);
    pager->SnapToPrevious();
    scene.harness.RunFor(0.5);
    EXPECT_EQ(ended, (std::vector<int>{1, 2, 1}));
}

TEST_F(Pager, MoveToIndexJumpsWithoutEvent) {
    pager->MoveToIndex(2);
    EXPECT_EQ(pager->CurrentPage(), 2);
    EXPECT_FLOAT_EQ(ContentX(), -800.f);
    pager->MoveToIndex(7);
    EXPECT_EQ(pager->CurrentPage(), 2);
    scene.harness.RunFor(0.5);
    EXPECT_TRUE(ended.empty());
}

TEST_F(Pager, SwipeTurnsThePageAShortDragSnapsBack) {
    const Vector2 start = uitest::UiScene::Screen({100.f, 0.f});
    engine::Input& input = scene.Input();
    input.TouchDown(0, start);
    input.TouchMove(0, start + Vector2{-30.f, 0.f});
    input.TouchUp(0, start + Vector2{-30.f, 0.f});
    scene.harness.RunFor(0.5);
    EXPECT_EQ(pager->CurrentPage(), 0);
    EXPECT_FLOAT_EQ(ContentX(), 0.f);
    // A drag of 30 is 7.5 % of 400, too short to turn the page, yet the snap back reports an end
    // too.
    EXPECT_EQ(ended, (std::vector<int>{0}));

    input.TouchDown(0, start);
    input.TouchMove(0, start + Vector2{-40.f, 0.f});
    input.TouchMove(0, start + Vector2{-80.f, 0.f});  // past 15 % of 400
    input.TouchUp(0, start + Vector2{-80.f, 0.f});
    scene.harness.RunFor(0.5);
    EXPECT_EQ(pager->CurrentPage(), 1);
    EXPECT_FLOAT_EQ(ContentX(), -400.f);
}

}  // namespace
