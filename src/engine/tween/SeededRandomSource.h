#pragma once

#include <cstdint>
#include <random>

#include "engine/tween/IRandomSource.h"

namespace engine {

// The default source: a fixed-seed generator, so a run repeats itself.
class SeededRandomSource : public IRandomSource {
public:
    explicit SeededRandomSource(std::uint32_t seed = 5489u) : m_generator(seed) {}

    float Range(float min, float max) override;

private:
    std::mt19937 m_generator;
};

}  // namespace engine
