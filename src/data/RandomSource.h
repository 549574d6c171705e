#pragma once

#include <cstddef>

namespace data {

// A source of uniformly distributed numbers in [0, 1), one per draw. Rules that draw
// take it as a parameter so the server's generator, a seeded one or a scripted one
// in a test can stand behind it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double NextDouble() = 0;
};

// A uniform position in [0, count) from one draw; count must be above 0.
inline std::size_t DrawIndex(RandomSource& random, std::size_t count) {
    const double scaled = random.NextDouble() * static_cast<double>(count);
    if (!(scaled > 0.0)) return 0;
    if (scaled >= static_cast<double>(count)) return count - 1;
    return static_cast<std::size_t>(scaled);
}

} // namespace data
