/*
 * Runs an audio source inside a simulated engine and checks what it reports about itself frame by
 * frame. The main test turns each table row into a script: the row's actions and expectations
 * become steps keyed by frame, and a fresh harness carries them out. Two smaller tests cover
 * refused play calls, which must leave a log message, and the listener's volume, which scales what
 * a source puts out.
 */
#include "engine/audio/AudioSource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/EffectsTestSupport.h"
#include "engine/audio/AudioListener.h"
#include "logging/Logger.h"

namespace audiotest {
namespace {

using effectstest::At;
using effectstest::RunScript;
using engine::AudioClip;
using engine::AudioSource;
using engine::TestHarness;

constexpr const char* k_swapPath = "Audio/Quobblewick_SFX_GENERIC_01_Swap_drag_orb";
constexpr const char* k_jinglePath = "Audio/Quobblewick_MUSIC_WIN_minisong MP3 128k";

// What the source must report at a given frame. A sounding one-shot counts as playing too, so
// {true, 1} can still hold after the clip itself has ended.
struct Expected {
    bool playing;
    std::size_t oneShots;
};

// The int in both lists is a frame number. The expectations assume 60 frames to the second: a 1 s
// clip started at frame 0 still plays at 59 and has ended by 60.
struct AudioRow {
    const char* name;
    std::vector<std::pair<int, std::function<void(AudioSource&, TestHarness&)>>> actions;
    std::vector<std::pair<int, Expected>> expected;
};

// Clips come from the resources, as the game loads them: a 1 s swap sound and a 2 s jingle.
TEST(AudioSource, PlayingStateOverAScriptedRun) {
    const auto play = [](AudioSource& s, TestHarness&) { s.Play(); };
    // Where a row starts the 2 s jingle at frame 30, it lasts 120 frames and ends at 150, long
    // after the clip that ended at 60.
    const auto jingle = [](AudioSource& s, TestHarness& h) { s.PlayOneShot(h->Resources().Load<AudioClip>(k_jinglePath)); };
    const std::vector<AudioRow> rows = {
        {"a clip plays for its length", {{0, play}}, {{0, {true, 0}}, {59, {true, 0}}, {60, {false, 0}}}},
        {"in real time: a paused game does not hold the sound",
         {{0, [](AudioSource& s, TestHarness& h) {
               // Scaled time stands still from here, so the end at frame 60 shows that the source
               // counts unscaled time.
               h->Clock().SetTimeScale(0.f);
               s.Play();
           }}},
         {{59, {true, 0}}, {60, {false, 0}}}},
        {"a looping clip plays until stopped",
         {{0, [](AudioSource& s, TestHarness&) {
               s.SetLoop(true);
               s.Play();
           }},
          {150, [](AudioSource& s, TestHarness&) {
               // 150 frames are 2.5 s; two full turns of the 1 s clip leave a position of 0.5 s.
               EXPECT_NEAR(s.Time(), 0.5f, 1e-4f);
               s.Stop();
           }}},
         {{120, {true, 0}}, {150, {false, 0}}}},
        {"play again restarts the clip", {{0, play}, {30, play}}, {{60, {true, 0}}, {89, {true, 0}}, {90, {false, 0}}}},
        {"a one-shot plays on top and outlives the clip",
         {{0, play}, {30, jingle}},
         {{30, {true, 1}}, {60, {true, 1}}, {149, {true, 1}}, {150, {false, 0}}}},
        {"stop ends the one-shots too", {{0, play}, {10, jingle}, {20, [](AudioSource& s, TestHarness&) { s.Stop(); }}},
         {{20, {false, 0}}}},
        {"another clip stops the one playing",
         {{0, play}, {30, [](AudioSource& s, TestHarness& h) { s.SetClip(h->Resources().Load<AudioClip>(k_jinglePath)); }}},
         {{30, {false, 0}}}},
        {"deactivating stops it; activating plays it again on awake",
         {{0, play},
          {30, [](AudioSource& s, TestHarness&) { s.GetGameObject().SetActive(false); }},
          {40, [](AudioSource& s, TestHarness&) { s.GetGameObject().SetActive(true); }}},
         {{30, {false, 0}}, {40, {true, 0}}, {99, {true, 0}}, {100, {false, 0}}}},
    };
    for (const AudioRow& row : rows) {
        SCOPED_TRACE(row.name);
        TestHarness h;
        h->Resources().RegisterAsset(k_swapPath, std::make_shared<AudioClip>("Swap", 1.f));
        h->Resources().RegisterAsset(k_jinglePath, std::make_shared<AudioClip>("Jingle", 2.f));
        auto& source = h->CreateObject("SoundManager").AddComponent<AudioSource>();
        source.SetClip(h->Resources().Load<AudioClip>(k_swapPath));
        std::vector<At> steps;
        // Actions go in before the expectations because both may name the same frame: at frame 150
        // of the looping row, Stop() has to take effect before {false, 0} is checked. The list is
        // not in frame order; that row yields 0, 150, 120, 150.
        for (const auto& [frame, action] : row.actions) {
            steps.push_back({frame, [&source, &h, action = action] { action(source, h); }});
        }
        for (const auto& [frame, expected] : row.expected) {
            steps.push_back({frame, [&source, expected = expected, frame = frame] {
                                 // The step runs later, inside RunScript, so it opens its own
                                 // trace to put the frame number into a failure message.
                                 SCOPED_TRACE("frame " + std::to_string(frame));
                                 EXPECT_EQ(source.IsPlaying(), expected.playing);
                                 EXPECT_EQ(source.OneShotsPlaying(), expected.oneShots);
                             }});
        }
        RunScript(h, steps);
    }
}

TEST(AudioSource, RefusesToPlayWhenInactiveAndSaysSo) {
    TestHarness h;
    engine::GameObject& holder = h->CreateObject("SoundManager");
    auto& source = holder.AddComponent<AudioSource>();
    source.SetClip(std::make_shared<AudioClip>("Swap", 1.f));
    holder.SetActive(false);
    logging::ScopedLogCapture log;
    source.Play();
    // The source is still disabled here, yet the message expected for this call is the one about
    // the missing clip.
    source.PlayOneShot(nullptr);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(log.Contains("AudioSource on 'SoundManager': Play on a disabled audio source; ignored"));
    EXPECT_TRUE(log.Contains("AudioSource on 'SoundManager': PlayOneShot was called with no clip; ignored"));
}

TEST(AudioListener, VolumeScalesEverySource) {
    TestHarness h;
    auto& source = h->CreateObject("SoundManager").AddComponent<AudioSource>();
    source.SetVolume(0.35f);
    // With the listener untouched, the source's own 0.35 comes through unchanged, so the
    // listener's starting volume acts as a factor of 1.
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.35f);
    engine::AudioListener::Of(h.GetEngine()).SetVolume(0.f);
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.f);
    // A value above the range is held at its upper end: 1.5 reads back as 1.
    engine::AudioListener::Of(h.GetEngine()).SetVolume(1.5f);
    EXPECT_FLOAT_EQ(engine::AudioListener::Of(h.GetEngine()).Volume(), 1.f);
}

}  // namespace
}  // namespace audiotest
