/*
 * Checks that a board sound plays one clip out of its key list when sound effects are on and none
 * when they are off, and that the two special effects can be told apart by object name. The
 * fixture registers a clip for every key of the case before the test plays the list. The on/off
 * setting lives in the shared login data, so the test sets it before each call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/LoginHandler.h"
#include "board/view/BoardViewSupport.h"
#include "board/view/EffectTemplates.h"
#include "engine/ObjectTemplate.h"
#include "engine/audio/AudioClip.h"
#include "shell/SoundsDictionary.h"
#include "specialview/SpecialRig.h"

namespace board {
namespace {

using testing::SpecialRig;

struct SoundCase {
    std::string name;
    // Points at the dictionary's own list, which is read when the test runs and not when the cases
    // are built.
    const shell::SoundKeyList* keys;
};

class SpecialSoundsTest : public ::testing::TestWithParam<SoundCase> {
protected:
    SpecialSoundsTest() {
        // The test accepts whichever key gets played, so each one needs a clip to be found.
        for (const std::string& path : *GetParam().keys) {
            rig.m_harness->Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, 5.f));
        }
    }

    SpecialRig rig;
};

// The board plays these as specials are made and explode.
TEST_P(SpecialSoundsTest, PlayOnlyWithSoundEffectsOn) {
    const shell::SoundKeyList& keys = *GetParam().keys;
    // Off comes first: after the call with sound on, a clip would still be playing and the check
    // for silence would fail.
    backend::LoginHandler::LoginData()->SoundFxEnabled = false;
    PlayBoardSound(keys);
    EXPECT_TRUE(rig.PlayingEffects().empty());

    backend::LoginHandler::LoginData()->SoundFxEnabled = true;
    PlayBoardSound(keys);
    const std::vector<std::string> playing = rig.PlayingEffects();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_NE(std::find(keys.begin(), keys.end(), playing.front()), keys.end()) << playing.front();
}

INSTANTIATE_TEST_SUITE_P(Specials, SpecialSoundsTest,
                         ::testing::Values(SoundCase{"CreateCross", &shell::SoundsDictionary::CREATE_CROSS},
                                           SoundCase{"CreateBomb", &shell::SoundsDictionary::CREATE_BOMB},
                                           SoundCase{"ExplodeCross", &shell::SoundsDictionary::EXPLODE_CROSS},
                                           SoundCase{"ExplodeBomb", &shell::SoundsDictionary::EXPLODE_BOMB}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) { return info.param.name; });

// The board picks the explosion sound by the effect object's name.
TEST(SpecialEffectNames, TellTheCrossFromTheColourBomb) {
    SpecialRig rig;
    auto& resources = rig.m_harness->Resources();
    const std::string cross =
        rig.m_harness->Instantiate(*resources.Load<engine::ObjectTemplate>(EffectTemplates::k_crossPath)).Name();
    const std::string bomb =
        rig.m_harness->Instantiate(*resources.Load<engine::ObjectTemplate>(EffectTemplates::k_colorbombPath)).Name();
    // Each name must hold its own word and lack the other's, so a search for either word gives one
    // answer whatever the order of the searches.
    EXPECT_NE(cross.find("Special_Cross"), std::string::npos) << cross;
    EXPECT_EQ(cross.find("Colorbomb"), std::string::npos) << cross;
    EXPECT_NE(bomb.find("Colorbomb"), std::string::npos) << bomb;
    EXPECT_EQ(bomb.find("Special_Cross"), std::string::npos) << bomb;
}

}  // namespace
}  // namespace board
