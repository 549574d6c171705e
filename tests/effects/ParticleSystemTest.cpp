/*
 * Checks particle counts and the playing and emitting states against worked-out values at chosen
 * frames. Table rows hold actions and expected states; the test turns both into steps for
 * RunScript, which advances the frames and runs the steps that are due. A second test calls Play
 * and Stop on a small object tree without advancing a frame, to see which systems a call reaches.
 */
#include "engine/effects/ParticleSystem.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EffectsTestSupport.h"

namespace effectstest {
namespace {

using engine::ParticleSettings;
using engine::ParticleSystem;
using engine::ParticleSystemStopBehavior;
using engine::TestHarness;

// 10 particles a second living 0.5 s each: 5 alive once the first has died.
ParticleSettings Sparks(bool loop) {
    // One particle comes every 6 frames and lives 30. The one from frame 6 dies in frame 36, when
    // another appears, so the count stays at 5.
    ParticleSettings settings;
    settings.duration = 1.f;
    settings.loop = loop;
    settings.emissionRate = 10.f;
    settings.startLifetime = 0.5f;
    settings.playOnAwake = false;
    return settings;
}

// Playing and emitting are separate: a system that has stopped emitting still plays while
// particles are alive.
struct State {
    int count;
    bool playing;
    bool emitting;
};

void Expect(const ParticleSystem& system, State expected, int frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(system.ParticleCount(), expected.count);
    EXPECT_EQ(system.IsPlaying(), expected.playing);
    EXPECT_EQ(system.IsEmitting(), expected.emitting);
}

struct ScriptRow {
    const char* name;
    ParticleSettings settings;
    bool startActive;
    // Actions at a frame, then the state expected at that frame.
    std::vector<std::pair<int, std::function<void(ParticleSystem&)>>> actions;
    std::vector<std::pair<int, State>> states;
};

TEST(ParticleSystem, PlayingStateOverAScriptedRun) {
    const auto play = [](ParticleSystem& p) { p.Play(); };
    // 100 a second living 5 s would make 100 by frame 60, so the maximum of 50 is what limits the
    // count there.
    ParticleSettings crowded = Sparks(true);
    crowded.emissionRate = 100.f;
    crowded.startLifetime = 5.f;
    crowded.maxParticles = 50;
    ParticleSettings onAwake = Sparks(false);
    onAwake.playOnAwake = true;

    // In the first row particles come at frames 6, 12 and so on to 60. At frame 89 only the one
    // from frame 60 is left, and it dies at 90. In the simulate row 1.2 s lies past the 1 s
    // duration: the particles from 0.8, 0.9 and 1.0 s are alive, and a later Play lets them die
    // without emitting more.
    const std::vector<ScriptRow> rows = {
        {"a once-system emits for its duration and plays until its last particle dies",
         Sparks(false), true, {{0, play}},
         {{0, {0, true, true}}, {15, {2, true, true}}, {30, {5, true, true}}, {60, {5, true, false}},
          {89, {1, true, false}}, {90, {0, false, false}}}},
        {"a looping system stopped with let-finish keeps its particles to the end of their lives",
         Sparks(true), true,
         {{0, play}, {30, [](ParticleSystem& p) { p.Stop(); }}},
         {{30, {5, true, false}}, {45, {3, true, false}}, {60, {0, false, false}}, {120, {0, false, false}}}},
        {"stop with clear empties it at once",
         Sparks(true), true,
         {{0, play}, {30, [](ParticleSystem& p) { p.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear); }}},
         {{30, {0, false, false}}}},
        {"play while emitting changes nothing; play after a stop emits anew beside the dying ones",
         Sparks(true), true,
         {{0, play}, {20, play}, {30, [](ParticleSystem& p) { p.Stop(); }}, {40, play}},
         {{20, {3, true, true}}, {40, {4, true, true}}, {70, {5, true, true}}}},
        {"play on awake starts it whenever its object becomes active; deactivating clears it",
         onAwake, false,
         {{0, play}, {30, [](ParticleSystem& p) { p.GetGameObject().SetActive(true); }},
          {60, [](ParticleSystem& p) { p.GetGameObject().SetActive(false); }}},
         {{0, {0, false, false}}, {30, {0, true, true}}, {45, {2, true, true}}, {60, {0, false, false}}}},
        {"simulate fast-forwards and pauses there until played",
         Sparks(false), true,
         {{0, [](ParticleSystem& p) { p.Simulate(1.2f); }}, {30, play}},
         {{0, {3, false, false}}, {30, {3, true, false}}, {42, {1, true, false}}, {48, {0, false, false}}}},
        {"the live count never passes the maximum", crowded, true, {{0, play}}, {{6, {10, true, true}}, {60, {50, true, true}}}},
    };
    for (const ScriptRow& row : rows) {
        SCOPED_TRACE(row.name);
        TestHarness h;
        engine::GameObject& object = h->CreateObject("Sparks");
        // The active flag is set before the component is added; otherwise a play-on-awake system
        // would start at once in the row that begins inactive.
        object.SetActive(row.startActive);
        ParticleSystem& system = object.AddComponent<ParticleSystem>(row.settings);
        std::vector<At> steps;
        // Actions go in before the expected states because RunScript keeps the given order within
        // a frame: a state at frame 30 is read after the action at frame 30.
        for (const auto& [frame, action] : row.actions) {
            // The captures are written as initialisers because C++17 does not let a lambda capture
            // structured bindings by name.
            steps.push_back({frame, [&system, action = action] { action(system); }});
        }
        for (const auto& [frame, state] : row.states) {
            steps.push_back({frame, [&system, state = state, frame = frame] { Expect(system, state, frame); }});
        }
        RunScript(h, steps);
    }
}

TEST(ParticleSystem, WithChildrenReachesTheActiveSystemsBelow) {
    TestHarness h;
    engine::GameObject& root = h->CreateObject("Ultimate");
    ParticleSystem& main = root.AddComponent<ParticleSystem>(Sparks(true));
    ParticleSystem& splash = root.CreateChild("Splash").AddComponent<ParticleSystem>(Sparks(true));
    engine::GameObject& hidden = root.CreateChild("Hidden");
    ParticleSystem& idle = hidden.AddComponent<ParticleSystem>(Sparks(true));
    hidden.SetActive(false);

    // Play reaches children by default, but not the system on the inactive child.
    main.Play();
    EXPECT_TRUE(main.IsPlaying());
    EXPECT_TRUE(splash.IsPlaying());
    EXPECT_FALSE(idle.IsPlaying());

    // With false the child is left alone and goes on emitting.
    main.Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(main.IsPlaying());
    EXPECT_TRUE(splash.IsEmitting());
    // The root has already stopped, yet the call still has to pass on to the child.
    main.Stop(true, ParticleSystemStopBehavior::StopEmitting);
    EXPECT_FALSE(splash.IsEmitting());

    // Starting a child does not start its parent.
    splash.Play(false);
    EXPECT_FALSE(main.IsPlaying());
    EXPECT_TRUE(splash.IsEmitting());
}

}  // namespace
}  // namespace effectstest
