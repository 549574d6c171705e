#pragma once

#include <functional>

namespace engine {
class Engine;
}

namespace platform {

// Frames paced by the real clock at the engine's target frame rate (unpaced when it
// has none), for the programs that run the game as a player sees it: the game itself
// and the test driver. After a stall of more than a quarter of a second the pace
// starts again from now instead of racing to catch up; each frame is given the real
// time since the one before.
class RealTimeLoop {
public:
    // Asked before every frame; true ends the loop.
    using StopCondition = std::function<bool()>;
    // One frame, with the real seconds since the last one.
    using Frame = std::function<void(float deltaSeconds)>;

    static void Run(const engine::Engine& engine, const StopCondition& stop, const Frame& frame);
};

}  // namespace platform
