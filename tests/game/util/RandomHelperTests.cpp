/*
 * Checks random helpers that redraw until a predicate accepts the value, along with their ranges,
 * directions and positions. The tests rely on the shared random stream: they seed it, run a
 * helper, then seed it again and replay plain draws to compare. Matching the next raw number
 * afterwards proves that both runs used up the same amount of the stream. Each test therefore
 * seeds the stream before drawing.
 */
#include "engine/core/Random.h"
#include "util/RandomHelper.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Orvelle::Helpers::BoundingSphere;
using Orvelle::Helpers::Bounds;
using Orvelle::Helpers::MinMaxValue;
using Orvelle::Helpers::RandomHelper;

// Pairs a helper whose predicate refuses everything with the same helper without a predicate. Both
// return a vector so that integer draws fit the same table.
struct RetryCase {
    const char* name;
    int expectedDraws;
    std::function<glm::vec3(int& predicateCalls)> runRejectingAll;
    std::function<glm::vec3()> drawOnce;
};

const BoundingSphere kSphere{{1.0f, 2.0f, 3.0f}, 2.0f};
const Bounds kBox{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}};

TEST(RandomHelperTest, RejectingPredicateStopsAtTheDrawLimitAndReturnsTheLastDraw) {
    // The limits differ by one: the integer range and the direction make MaxAttempt + 2 draws in
    // all, the two position helpers MaxAttempt + 1.
    const RetryCase cases[] = {
        {"RandomRange", RandomHelper::MaxAttempt + 2,
         [](int& calls) {
             // The comma expression counts the call and then yields false, so each draw is
             // refused.
             return glm::vec3(
                 static_cast<float>(RandomHelper::RandomRange(1, 101, [&](int) { return ++calls, false; })));
         },
         [] { return glm::vec3(static_cast<float>(RandomHelper::RandomRange(1, 101))); }},
        {"RandomDirection", RandomHelper::MaxAttempt + 2,
         [](int& calls) {
             return RandomHelper::RandomDirection([&](const glm::vec3&) { return ++calls, false; });
         },
         [] { return RandomHelper::RandomDirection(); }},
        {"RandomPositionByBounds", RandomHelper::MaxAttempt + 1,
         [](int& calls) {
             return RandomHelper::RandomPositionByBounds(kSphere,
                                                         [&](const glm::vec3&) { return ++calls, false; });
         },
         [] { return RandomHelper::RandomPositionByBounds(kSphere); }},
        {"RandonPositionByBounds", RandomHelper::MaxAttempt + 1,
         [](int& calls) {
             return RandomHelper::RandonPositionByBounds(kBox,
                                                         [&](const glm::vec3&) { return ++calls, false; });
         },
         [] { return RandomHelper::RandonPositionByBounds(kBox); }},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Random::Seed(77);
        int calls = 0;
        const glm::vec3 result = c.runRejectingAll(calls);
        // Taken right after the helper as a fingerprint of the stream's position. One draw too
        // many or too few would change it.
        const uint64_t streamAfterHelper = engine::Random::Next();

        engine::Random::Seed(77);
        glm::vec3 lastDraw(0.0f);
        // Replays whole draws instead of counting raw numbers, because one draw can use several,
        // such as one for each axis of a direction.
        for (int i = 0; i < c.expectedDraws; ++i)
            lastDraw = c.drawOnce();
        EXPECT_EQ(calls, c.expectedDraws) << "every draw is offered to the predicate";
        EXPECT_EQ(result, lastDraw);
        EXPECT_EQ(engine::Random::Next(), streamAfterHelper) << "exactly the expected number of draws";
    }
}

TEST(RandomHelperTest, PredicateRangeNeverReturnsTheRejectedValue) {
    engine::Random::Seed(5);
    for (int i = 0; i < 1000; ++i) {
        // The upper end is excluded, so only 50 and 51 can come up. A run of refusals up to the
        // draw limit would still return 50, and the fixed seed keeps the outcome the same on each
        // run.
        int value = RandomHelper::RandomRange(50, 52, [](int v) { return v != 50; });
        ASSERT_EQ(value, 51);
    }
}

TEST(RandomHelperTest, AcceptedFirstDrawIsTheOnlyDraw) {
    engine::Random::Seed(9);
    const int expected = RandomHelper::RandomRange(0, 1000);
    const uint64_t next = engine::Random::Next();
    engine::Random::Seed(9);
    EXPECT_EQ(RandomHelper::RandomRange(0, 1000, [](int) { return true; }), expected);
    // Had the accepted value been followed by another draw, the stream would be further along than
    // after the plain call.
    EXPECT_EQ(engine::Random::Next(), next);
}

TEST(RandomHelperTest, RangeEnds) {
    engine::Random::Seed(3);
    EXPECT_EQ(RandomHelper::RandomRange(5, 5), 5);
    EXPECT_FLOAT_EQ(RandomHelper::RandomRange(MinMaxValue{2.5f, 2.5f}), 2.5f);

    int lowest = 0, highest = 0;
    for (int i = 0; i < 500; ++i) {
        // A single argument means the range from its negative up to, but not including, itself: -3
        // to 2 for 3. With six possible values, 500 draws are plenty to meet both ends.
        const int v = RandomHelper::RandomRange(3);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float opposite = RandomHelper::RandomOpposite(2.0f);
        ASSERT_TRUE(opposite >= -2.0f && opposite <= 2.0f);
    }
    EXPECT_EQ(lowest, -3);
    EXPECT_EQ(highest, 2) << "the integer maximum is excluded";
}

TEST(RandomHelperTest, DirectionDrawsOnlyTheSelectedAxes) {
    engine::Random::Seed(11);
    const float first = engine::Random::Range(-1.0f, 1.0f);
    const float second = engine::Random::Range(-1.0f, 1.0f);
    engine::Random::Seed(11);
    // The two draws go to X and then Z. Y stays 0 without using up a number, and the result is not
    // normalised.
    EXPECT_EQ(RandomHelper::RandomDirection(RandomHelper::X | RandomHelper::Z),
              glm::vec3(first, 0.0f, second));
}

TEST(RandomHelperTest, PositionsLieOnTheSphereAndInsideTheBox) {
    engine::Random::Seed(21);
    for (int i = 0; i < 200; ++i) {
        EXPECT_NEAR(glm::distance(RandomHelper::RandomPositionByBounds(kSphere), kSphere.center),
                    kSphere.radius, 1e-4f);
        // The extents are half sizes, so the distance from the centre is compared on each axis: X
        // may run from 1 - 4 = -3 to 1 + 4 = 5.
        const glm::vec3 offset = glm::abs(RandomHelper::RandonPositionByBounds(kBox) - kBox.center);
        EXPECT_TRUE(glm::all(glm::lessThanEqual(offset, kBox.extents)));
    }
}

} // namespace
