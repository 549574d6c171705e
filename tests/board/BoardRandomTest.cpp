/*
 * Holds the seeded generator to fixed answers and checks how the shared BoardRandom instance gets
 * its seed. For a table row, three generators start from the same seed, one for raw samples and
 * two for ranged draws, so each list begins at the seed's first sample. The second test works on
 * static state, the instance and its tick source, and so resets before and after itself.
 */
#include "board/rules/BoardRandom.h"
#include "board/rules/SubtractiveRandom.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace board {
namespace {

// Known answers from tests/fixtures/board/subtractive_reference.py, a model written
// separately from the generator's description (not from this code). Its seed 0 gives the
// well-known first draw 1559595546.
struct KnownAnswers {
    std::int32_t seed;
    // The raw samples catch differences that the small ranges hide: seed 0 and the smallest seed
    // differ here in the third sample only, by 6, and their draws and coins below are equal.
    std::vector<std::int32_t> firstSamples;
    // A draw scales one sample into the range: seed 0 starts with 1559595546, about 0.726 of 2^31,
    // so times 5 it gives 3 and times 2 it gives 1.
    std::vector<int> bagDraws;  // Next(0, 5)
    std::vector<int> coinDraws; // Next(2)
};

const KnownAnswers k_answers[] = {
    {0,
     {1559595546, 1755192844, 1649316166, 1198642031, 442452829},
     {3, 4, 3, 2, 1, 2, 4, 2, 4, 1, 1, 2, 3, 2, 4, 0, 4, 4, 3, 1},
     {1, 1, 1, 1, 0, 1, 1, 0, 1, 0}},
    {7,
     {822959691, 1871007331, 1419354884, 112231158, 786909589},
     {1, 4, 3, 0, 1, 3, 0, 4, 4, 4, 2, 4, 2, 0, 4, 2, 4, 1, 4, 0},
     {0, 1, 1, 0, 0, 1, 0, 1, 1, 1}},
    {1234567890,
     {1175335310, 906672726, 659861013, 13853218, 672920440},
     {2, 2, 1, 0, 1, 4, 3, 0, 3, 4, 3, 3, 4, 2, 1, 1, 0, 4, 2, 4},
     {1, 0, 0, 0, 0, 1, 1, 0, 1, 1}},
    // The smallest seed is taken as the largest magnitude; its table arithmetic overflows
    // and must wrap.
    {std::numeric_limits<std::int32_t>::min(),
     {1559595546, 1755192844, 1649316172, 1198642031, 442452829},
     {3, 4, 3, 2, 1, 2, 4, 2, 4, 1, 1, 2, 3, 2, 4, 0, 4, 4, 3, 1},
     {1, 1, 1, 1, 0, 1, 1, 0, 1, 0}},
    {-1,
     {534011718, 237820880, 1002897798, 1657007234, 1412011072},
     {1, 0, 2, 3, 3, 2, 1, 4, 0, 3, 0, 1, 1, 4, 3, 3, 1, 3, 3, 3},
     {0, 0, 0, 1, 1, 0, 0, 1, 0, 1}},
};

TEST(SubtractiveRandom, MatchesTheReferenceModel) {
    for (const KnownAnswers& answers : k_answers) {
        SubtractiveRandom raw(answers.seed);
        std::vector<std::int32_t> samples;
        for (std::size_t i = 0; i < answers.firstSamples.size(); ++i) samples.push_back(raw.InternalSample());
        EXPECT_EQ(samples, answers.firstSamples) << "seed " << answers.seed;

        SubtractiveRandom bag(answers.seed);
        std::vector<int> draws;
        for (std::size_t i = 0; i < answers.bagDraws.size(); ++i) draws.push_back(bag.Next(0, 5));
        EXPECT_EQ(draws, answers.bagDraws) << "seed " << answers.seed;

        SubtractiveRandom coin(answers.seed);
        std::vector<int> coins;
        for (std::size_t i = 0; i < answers.coinDraws.size(); ++i) coins.push_back(coin.Next(2));
        EXPECT_EQ(coins, answers.coinDraws) << "seed " << answers.seed;
    }
}

TEST(BoardRandom, FirstUseSeedsFromTheInjectedTickCount) {
    // An instance left over from an earlier test would already be seeded and would not show the
    // tick count of 7 being used.
    BoardRandom::ResetForTests();
    BoardRandom::SetTickCountSource([] { return 7; });
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i) draws.push_back(BoardRandom::Instance().Next(0, 5));
    EXPECT_EQ(draws, (std::vector<int>{1, 4, 3, 0, 1}));

    // Reseeding restarts the sequence instead of continuing seed 7: the next draw is the first one
    // of seed 0.
    BoardRandom::Reseed(0);
    EXPECT_EQ(BoardRandom::Instance().Next(0, 5), 3);
    // The source and the instance outlive this test; left in place, the fixed 7 could seed later
    // ones.
    BoardRandom::SetTickCountSource(nullptr);
    BoardRandom::ResetForTests();
}

} // namespace
} // namespace board
