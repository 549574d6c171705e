#pragma once

namespace engine {
class ResourceRegistry;
}  // namespace engine

namespace board {

// The special orbs' effects, built in code: the cross and the colour bomb,
// each with a variant per element (sprite, animator with the triggers
// "Explode" and "Reset", particles), the colour bomb's trail with its
// two-point line, and the flash of a matched orb nobody collects. Placeholder
// art: the sprites are named for the desktop renderer's colour and shape rule.
struct EffectTemplates {
    // The board tells the two explosions' sounds apart by these names.
    static constexpr const char* k_crossPath = "Board/Effects/Special_Cross";
    static constexpr const char* k_colorbombPath = "Board/Effects/Colorbomb";
    static constexpr const char* k_colorbombTrailPath = "Board/Effects/ColorbombTrail";
    static constexpr const char* k_matchVfxPath = "Board/Effects/MatchVFX";
    // Effect sprites match the orbs': 200 x 200 pixels.
    static constexpr int k_effectPixels = 200;
    // Drawn above the orb (3).
    static constexpr int k_effectSortingOrder = 4;
    // Clip lengths in seconds of the variants' animators. The cross waits for
    // the state it is in when the trigger is set, the idle one.
    static constexpr float k_crossIdleLength = 0.5f;
    static constexpr float k_crossExplodeLength = 0.5f;
    static constexpr float k_colorbombIdleLength = 1.f;
    static constexpr float k_colorbombExplodeLength = 0.6f;
    // The cross's burst: emits for its duration, each particle living its lifetime.
    static constexpr float k_burstDuration = 0.2f;
    static constexpr float k_burstLifetime = 0.2f;

    static void Register(engine::ResourceRegistry& resources);
};

}  // namespace board
