#pragma once

namespace data {

// A source of uniformly distributed numbers in [0, 1), one per draw. Rules that draw
// take it as a parameter so the server's generator, a seeded one or a scripted one
// in a test can stand behind it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double NextDouble() = 0;
};

} // namespace data
