/*
 * Checks filling of arrays in one and two dimensions and a shuffle that draws from the engine's
 * random generator. The shuffle is tested both for fairness over many runs and for a fixed result
 * after a fixed seed.
 */
#include "engine/core/Random.h"
#include "util/ArrayHelper.h"
#include "util/ListExt.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using Orvelle::Helpers::ArrayHelper;
using Tessmark::Utils::ListExt;

TEST(ArrayHelperTest, FillAllSetsEveryElementOfOneAndTwoDimensions) {
    std::vector<int> line(4, 0);
    ArrayHelper::FillAll(line, 3);
    EXPECT_EQ(line, std::vector<int>(4, 3));

    int grid[2][3] = {};
    ArrayHelper::FillAll(grid, 7);
    for (const auto& row : grid)
        EXPECT_TRUE(std::ranges::all_of(row, [](int v) { return v == 7; }));

    std::vector<std::string> names(2);
    ArrayHelper::FillAll(names, "x");
    EXPECT_EQ(names, (std::vector<std::string>{"x", "x"}))
        << "elements that are ranges themselves are still one dimension";
}

TEST(ListExtTest, ShuffleDrawsEveryPermutationAboutEquallyOften) {
    engine::Random::Seed(2024);
    std::map<std::vector<int>, int> seen;
    constexpr int kShuffles = 6000;
    for (int i = 0; i < kShuffles; ++i) {
        std::vector<int> list{1, 2, 3};
        ListExt::Shuffle(list);
        ++seen[list];
    }
    // A permutation that was not drawn has no entry in the map, so the loop alone would miss it.
    // Each of the six is expected 1000 times, give or take 166.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [permutation, count] : seen)
        EXPECT_NEAR(count, kShuffles / 6, kShuffles / 6 / 6);
}

// Depends on the generator as well as on the number and order of draws in Shuffle; a change to
// either alters this order.
const std::vector<int> kSeed7Order{1, 4, 5, 2, 6, 0, 3, 7};

TEST(ListExtTest, SeedingTheEngineGeneratorFixesTheSequence) {
    // Written down once: a replay on any platform must shuffle exactly so.
    engine::Random::Seed(7);
    std::vector<int> list{0, 1, 2, 3, 4, 5, 6, 7};
    ListExt::Shuffle(list);
    std::vector<int> again{0, 1, 2, 3, 4, 5, 6, 7};
    engine::Random::Seed(7);
    ListExt::Shuffle(again);
    EXPECT_EQ(list, again);
    EXPECT_EQ(list, kSeed7Order);
}

TEST(ListExtTest, ShortListsAreLeftAlone) {
    std::vector<int> empty;
    std::array<int, 1> single{4};
    ListExt::Shuffle(empty);
    ListExt::Shuffle(single);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(single[0], 4);
}

} // namespace
