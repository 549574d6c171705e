#pragma once

namespace engine {

// Where shakes and other display-only effects draw their random numbers.
// Injected so that tests can script every draw; nothing here reaches the
// rules side, which has its own deterministic sources.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    // A number between min and max, both included.
    virtual float Range(float min, float max) = 0;
};

}  // namespace engine
