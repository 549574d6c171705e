#if KARVO_DEVTOOLS

#include "battle/view/SnapshotLoader.h"

#include <gtest/gtest.h>

#include "battleview/SnapshotPanelRig.h"
#include "logging/Logger.h"

namespace battleview_test {
namespace {

using battle::SnapshotLoader;

TEST(SnapshotLoader, ShowStepsThroughTheHistoryAndWrapsToTheLastEntry) {
    SnapshotPanelRig rig(10);
    rig.loader->Show();
    EXPECT_TRUE(rig.loader->IsShown());
    EXPECT_EQ(rig.controller->input, std::vector<bool>{false});
    EXPECT_TRUE(rig.controller->timerPaused);
    EXPECT_EQ(rig.Label(), "9");

    rig.loader->ChangeGameSnapshot(SnapshotLoader::k_nextStep); // past the last: stays there
    EXPECT_EQ(rig.Label(), "9");
    for (int i = 0; i < 9; ++i) rig.loader->ChangeGameSnapshot(SnapshotLoader::k_previousStep);
    EXPECT_EQ(rig.Label(), "0");
    rig.loader->ChangeGameSnapshot(SnapshotLoader::k_previousStep); // before the first: the last
    EXPECT_EQ(rig.Label(), "9");

    // Closed without loading: every entry stays, the timer runs, input comes back.
    rig.loader->Close();
    EXPECT_FALSE(rig.loader->IsShown());
    EXPECT_EQ(rig.Entries(), 10u);
    EXPECT_FALSE(rig.controller->timerPaused);
    EXPECT_EQ(rig.controller->input, (std::vector<bool>{false, true}));
    EXPECT_EQ(rig.controller->loads, 0);
}

TEST(SnapshotLoader, LoadingEntryThreeOfTenAndClosingKeepsEntriesZeroToThree) {
    SnapshotPanelRig rig(10);
    const std::shared_ptr<battle::GameSnapshot> third = rig.History().GameSnapshots()[3];
    rig.loader->Show();
    for (int i = 0; i < 6; ++i) rig.loader->ChangeGameSnapshot(SnapshotLoader::k_previousStep);
    EXPECT_EQ(rig.Label(), "3");
    rig.loader->LoadThisGameSnapshot();
    EXPECT_EQ(rig.controller->loads, 1);
    EXPECT_EQ(rig.Entries(), 11u); // the loaded entry appended again until the panel closes
    rig.loader->Close();
    ASSERT_EQ(rig.Entries(), 4u);
    EXPECT_EQ(rig.History().GameSnapshots().back(), third);
    EXPECT_EQ(rig.History().SnapshotLoaded(), 3);

    // The match goes on from there: the next move records entry 4.
    const auto move = rig.controller->match->NextMove();
    ASSERT_TRUE(move);
    rig.controller->match->Play(*move);
    EXPECT_EQ(rig.Entries(), 5u);
}

// Mended: the rules refuse the selected entry (its sequence position lies outside the
// sequence). The history stays whole, and closing the panel drops nothing, as if the
// load had not been asked for.
TEST(SnapshotLoader, ARefusedSnapshotChangesNothing) {
    SnapshotPanelRig rig(10);
    rig.History().GameSnapshots()[3]->tavinCnt = 500;
    const std::string lastBefore = rig.controller->match->EntryJson(9);
    logging::ScopedLogCapture log;
    rig.loader->Show();
    for (int i = 0; i < 6; ++i) rig.loader->ChangeGameSnapshot(SnapshotLoader::k_previousStep);
    rig.loader->LoadThisGameSnapshot();
    EXPECT_EQ(rig.controller->loads, 1);
    EXPECT_EQ(rig.Entries(), 10u);
    EXPECT_EQ(rig.History().SnapshotLoaded(), 9);
    EXPECT_EQ(rig.Label(), "3");
    rig.loader->Close();
    EXPECT_EQ(rig.Entries(), 10u);
    EXPECT_EQ(rig.controller->match->EntryJson(9), lastBefore);
}

} // namespace
} // namespace battleview_test

#endif
