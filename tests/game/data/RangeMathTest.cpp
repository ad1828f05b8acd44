/*
 * Checks the helpers behind the range variables at the places where plain arithmetic goes wrong:
 * weights outside 0 to 1, equal ends, zero vectors and comparisons near zero.
 */
#include "data/RangeMath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

namespace RangeMath = Orvelle::RangeMath;

TEST(RangeMathTest, LerpClampsTheWeightAndInverseLerpTheFraction) {
    EXPECT_EQ(RangeMath::Lerp(2.0f, 6.0f, 0.5f), 4.0f);
    EXPECT_EQ(RangeMath::Lerp(2.0f, 6.0f, -1.0f), 2.0f);
    EXPECT_EQ(RangeMath::Lerp(2.0f, 6.0f, 2.0f), 6.0f);
    // The ends may be given in falling order: (5 - 6) / (2 - 6) = 0.25.
    EXPECT_EQ(RangeMath::InverseLerp(6.0f, 2.0f, 5.0f), 0.25f);
    EXPECT_EQ(RangeMath::InverseLerp(2.0f, 6.0f, 10.0f), 1.0f);
    EXPECT_EQ(RangeMath::InverseLerp(2.0f, 6.0f, 0.0f), 0.0f);
    // Equal ends would divide by zero, so the fraction is fixed at 0.
    EXPECT_EQ(RangeMath::InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
}

TEST(RangeMathTest, AngleInDegreesIsZeroForAZeroVector) {
    EXPECT_NEAR(RangeMath::Angle({1, 0, 0}, {0, 2, 0}), 90.0f, 1e-4f);
    EXPECT_NEAR(RangeMath::Angle({1, 0, 0}, {-3, 0, 0}), 180.0f, 1e-4f);
    EXPECT_EQ(RangeMath::Angle({0, 0, 0}, {0, 2, 0}), 0.0f);
}

TEST(RangeMathTest, ApproximatelyAllowsAMillionthOfTheMagnitude) {
    // At 1000 the allowance is 0.001, so a gap of 0.0005 passes and one of 0.01 fails.
    EXPECT_TRUE(RangeMath::Approximately(1000.0f, 1000.0005f));
    EXPECT_FALSE(RangeMath::Approximately(1000.0f, 1000.01f));
    // At zero the relative allowance vanishes and only a tiny fixed one is left, which admits the
    // smallest denormal but not 1e-30.
    EXPECT_TRUE(RangeMath::Approximately(0.0f, std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(RangeMath::Approximately(0.0f, 1e-30f));
}

} // namespace
