/*
 * Drives the sound service inside an engine test harness and checks its first-run preference, its
 * limit on simultaneous effects, its cyclic playback and its time gate. The fixture registers the
 * clips first, then obtains the service and runs three frames before a test body begins. Playback
 * is judged by counting the effect sources that are playing.
 */
#include "shell/SoundService.h"

#include <gtest/gtest.h>

#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"
#include "platform/testing/MemoryPreferences.h"

namespace shell {
namespace {

class SoundServiceTest : public ::testing::Test {
protected:
    SoundServiceTest() {
        m_harness->Resources().RegisterAsset("audio_references",
                                             std::make_shared<AudioReferences>(std::vector<AudioClipRef>{}));
        for (const std::string& path : k_keys) {
            m_harness->Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, 5.f));
        }
        m_sound = &SoundService::Instance(m_harness.GetEngine(), m_preferences);
        m_harness.RunFrames(3);
    }

    int PlayingCount() const {
        int count = 0;
        for (const auto& source : m_sound->EffectSources()) {
            // An empty slot in the source list adds 0.
            count += source && source->IsPlaying() ? 1 : 0;
        }
        return count;
    }

    const SoundKeyList k_keys = {"Audio/A", "Audio/B", "Audio/C", "Audio/D"};
    engine::TestHarness m_harness;
    platform::MemoryPreferences m_preferences;
    SoundService* m_sound = nullptr;
};

TEST_F(SoundServiceTest, FirstRunSwitchesSoundOnAndLoadsTheTable) {
    EXPECT_EQ(m_preferences.GetInt("SOUND"), 1);
    EXPECT_TRUE(m_sound->IsInitialized());
}

TEST_F(SoundServiceTest, EleventhSimultaneousEffectIsRefused) {
    logging::ScopedLogCapture log;
    for (int i = 0; i < 11; ++i) {
        m_sound->Play(std::string_view("Audio/A"));
        m_harness.RunFrames(1);
    }
    EXPECT_EQ(PlayingCount(), 10);
    EXPECT_TRUE(log.Contains(
        "SoundService: Couldn't play audio: Audio/A. Simultaneous audio limit exceeded (10)"));
}

TEST_F(SoundServiceTest, PlayCyclicallyStopsAtTheLastVariant) {
    int pointer = 0;
    std::vector<int> positions;
    // Positions are noted before the call: the pointer runs 0, 1, 2, 3 and then stays at 3, which
    // gives 1, 2, 3, 4, 4, 4.
    for (int i = 0; i < 6; ++i) {
        positions.push_back(pointer + 1);
        m_sound->PlayCyclically(k_keys, pointer);
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 4, 4}));
    EXPECT_EQ(pointer, 3);
}

TEST_F(SoundServiceTest, GateAdmitsOnePlayPer100Milliseconds) {
    m_sound->PlayGated(std::string_view("Audio/B"));
    // At 0.099 s the second call is still inside the 100 ms window, so the count stays 1; the
    // later 0.001 s step completes the window for the third.
    m_harness.Step(0.099f);
    m_sound->PlayGated(std::string_view("Audio/B"));
    m_harness.RunFrames(1);
    EXPECT_EQ(PlayingCount(), 1);
    m_harness.Step(0.001f);
    m_sound->PlayGated(std::string_view("Audio/B"));
    m_harness.RunFrames(1);
    EXPECT_EQ(PlayingCount(), 2);
}

}  // namespace
}  // namespace shell
