#pragma once

#include <cstdint>
#include <random>

#include "data/RandomSource.h"

namespace devbackend {

// The backend's draws for the shared rules: uniform in [0, 1) from a fixed seed, so a
// fresh backend draws the same loot every run. Not thread-safe: its owner locks.
class SeededRandom final : public data::RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : m_engine(seed) {}
    double NextDouble() override { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

private:
    std::mt19937_64 m_engine;
};

}  // namespace devbackend
