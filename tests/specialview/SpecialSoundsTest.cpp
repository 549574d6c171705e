#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/LoginHandler.h"
#include "board/rules/OrbType.h"
#include "board/view/EffectTemplates.h"
#include "board/view/SpecialSounds.h"
#include "engine/ObjectTemplate.h"
#include "engine/audio/AudioClip.h"
#include "shell/SoundsDictionary.h"
#include "specialview/SpecialRig.h"

namespace board {
namespace {

using testing::SpecialRig;

struct SoundCase {
    std::string name;
    // Either a special made, or the effect template that explodes.
    OrbType created = OrbType::BoardOrb;
    const char* exploding = nullptr;
    const shell::SoundKeyList* expected = nullptr;
};

class SpecialSoundsTest : public ::testing::TestWithParam<SoundCase> {
protected:
    SpecialSoundsTest() {
        for (const auto* keys : {&shell::SoundsDictionary::CREATE_CROSS, &shell::SoundsDictionary::CREATE_BOMB,
                                 &shell::SoundsDictionary::EXPLODE_CROSS, &shell::SoundsDictionary::EXPLODE_BOMB}) {
            for (const std::string& path : *keys) {
                rig.m_harness->Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, 5.f));
            }
        }
    }

    void PlayCase(const SoundCase& c) {
        if (c.exploding == nullptr) {
            SpecialSounds::PlayCreate(c.created);
            return;
        }
        auto effectTemplate = rig.m_harness->Resources().Load<engine::ObjectTemplate>(c.exploding);
        SpecialSounds::PlayExplode(rig.m_harness->Instantiate(*effectTemplate));
    }

    SpecialRig rig;
};

TEST_P(SpecialSoundsTest, PlaysItsSoundOnlyWithSoundEffectsOn) {
    const SoundCase& c = GetParam();
    backend::LoginHandler::LoginData()->SoundFxEnabled = false;
    PlayCase(c);
    EXPECT_TRUE(rig.PlayingEffects().empty());

    backend::LoginHandler::LoginData()->SoundFxEnabled = true;
    PlayCase(c);
    const std::vector<std::string> playing = rig.PlayingEffects();
    if (c.expected == nullptr) {
        EXPECT_TRUE(playing.empty());
        return;
    }
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_NE(std::find(c.expected->begin(), c.expected->end(), playing.front()), c.expected->end()) << playing.front();
}

INSTANTIATE_TEST_SUITE_P(
    Specials, SpecialSoundsTest,
    ::testing::Values(SoundCase{"CrossMade", OrbType::SpecialCross, nullptr, &shell::SoundsDictionary::CREATE_CROSS},
                      SoundCase{"ColourBombMade", OrbType::SpecialColorBomb, nullptr,
                                &shell::SoundsDictionary::CREATE_BOMB},
                      SoundCase{"HorizontalMadeIsSilent", OrbType::SpecialHorizontal, nullptr, nullptr},
                      SoundCase{"CrossExplodes", OrbType::BoardOrb, EffectTemplates::k_crossPath,
                                &shell::SoundsDictionary::EXPLODE_CROSS},
                      SoundCase{"ColourBombExplodes", OrbType::BoardOrb, EffectTemplates::k_colorbombPath,
                                &shell::SoundsDictionary::EXPLODE_BOMB},
                      SoundCase{"OtherEffectIsSilent", OrbType::BoardOrb, EffectTemplates::k_matchVfxPath, nullptr}),
    [](const ::testing::TestParamInfo<SoundCase>& info) { return info.param.name; });

}  // namespace
}  // namespace board
