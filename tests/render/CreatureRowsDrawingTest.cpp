// The two rows of battle creatures as a player sees them: every creature's
// body and energy bar are drawn, and every label that shows has pixels. The
// frame lands under the build tree (render-frames/).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alienview/AlienRig.h"
#include "engine/ui/EventSystem.h"
#include "render/PixelHarness.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace render {
namespace {

using alienview_test::AlienRig;

// Five snapshots that differ by position, so one row shows a spread of states instead of the same
// creature five times.
std::vector<battle::AlienSnapshot> Squad(battle::GroupType side) {
    std::vector<battle::AlienSnapshot> entries;
    for (int i = 0; i < 5; ++i) {
        battle::AlienSnapshot entry;
        entry.squadPosition = i;
        entry.alienModel = AlienRig::Model(side);
        // Energy falls along the row: 100, 85, 70, 55, 40. It stays above zero, so no creature
        // starts out dead.
        entry.alienModel.CurrentEnergy = 100 - 15 * i;
        // Magic rises as energy falls: 0, 2, 4, 6, 8.
        entry.alienModel.CurrentMagic = 2.f * static_cast<float>(i);
        // The last creature has no ultimate power, which puts the case without an ultimate in the
        // same frame.
        entry.alienModel.UltimatePower = i == 4 ? 0 : 140;
        // True for just one creature, the ally at position 3.
        entry.alienModel.UltimateAvailable = i == 3 && side == battle::GroupType::Ally;
        entries.push_back(entry);
    }
    return entries;
}

TEST(CreatureRowsDrawing, EveryCreatureShowsItsBodyAndBarsAndEveryLabelShows) {
    AlienRig rig;
    PixelHarness pixels(rig.Engine(), 540, 960);
    rig.Engine().CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    engine::GameObject& canvas = rig.Engine().CreateObject("Canvas_Battle");
    shell::SceneTable::AddCanvas(canvas);
    canvas.AddComponent<engine::GraphicRaycaster>();
    engine::GameObject& background = canvas.CreateChild("Background");
    shell::SceneTable::Stretch(background);
    shell::PopupLayout::AddImage(background, "", {0.16f, 0.2f, 0.3f, 1.f});

    std::vector<battle::GameAlienGroup*> rows;
    // The order fixes the indices used below: rows[0] is the enemy row, rows[1] the ally row.
    for (battle::GroupType side : {battle::GroupType::Enemy, battle::GroupType::Ally}) {
        battle::GameAlienGroup& row = rig.Row(side);
        row.GetGameObject().SetParent(&canvas, false);
        // Both rows share the left edge and lie 800 units apart, the enemies above, so neither
        // hides the other.
        row.GetGameObject().UiRect().anchoredPosition = {-530.f, side == battle::GroupType::Enemy ? 150.f : -650.f};
        row.Initialize(Squad(side), battle::GameMode::PVE);
        rows.push_back(&row);
    }
    // Each call puts a different creature into a special state, so cooldowns, collected orbs and a
    // selection are all captured in one picture while the other creatures stay plain.
    rows[0]->AllAliens()[1]->ActivateCooldown(true);
    rows[0]->AllAliens()[2]->RefreshCooldown(1);
    rows[1]->AllAliens()[0]->ShowCollectedOrbs(true, true);
    rows[1]->AllAliens()[0]->SetCollectedOrbsAmount();
    rows[1]->AllAliens()[2]->Select();
    // Time passes after the states are set, so what they start can get going before the capture.
    rig.RunFor(1.0);

    pixels.Render();
    // Guards against a nearly empty frame, for which CheckLabels would have nothing to report.
    EXPECT_GT(pixels.ColorCount(), 6u);
    for (const battle::GameAlienGroup* row : rows) {
        for (const auto& alien : row->AllAliens()) {
            // Adds the creature's path to a failure message; without it the ten passes of this
            // loop could not be told apart.
            SCOPED_TRACE(alien->GetGameObject().Path());
            EXPECT_TRUE(pixels.Shows(alien->ButtonEvents->GetGameObject())) << "the body";
            EXPECT_TRUE(pixels.Shows(alien->EnergyButtonEvents->GetGameObject())) << "the energy bar";
        }
    }
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    pixels.SavePng("Battle-CreatureRows");
}

}  // namespace
}  // namespace render
