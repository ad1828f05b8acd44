/*
 * Checks rounding up and down to a number of decimal digits, and a threshold step, through one
 * table of calls.
 */
#include "util/FloatHelper.h"

#include <gtest/gtest.h>

namespace {

using Orvelle::Helpers::FloatHelper;

TEST(FloatHelperTest, RoundsToDigitsAndSteps) {
    struct Case {
        const char* name;
        float actual;
        float expected;
    };
    // Negative digits round to the left of the point, so -1 works in tens and 17 becomes 10. Step
    // takes the threshold first and gives 1 once the second value reaches it.
    const Case cases[] = {
        {"Ceil(1.231, 2)", FloatHelper::Ceil(1.231f, 2), 1.24f},
        {"Ceil(-1.231, 2)", FloatHelper::Ceil(-1.231f, 2), -1.23f},
        {"Ceil(1.2, 0)", FloatHelper::Ceil(1.2f, 0), 2.0f},
        {"Floor(-1.231, 2)", FloatHelper::Floor(-1.231f, 2), -1.24f},
        {"Floor(1.239, 2)", FloatHelper::Floor(1.239f, 2), 1.23f},
        {"Floor(17, -1)", FloatHelper::Floor(17.0f, -1), 10.0f},
        {"Step(1, 1)", FloatHelper::Step(1.0f, 1.0f), 1.0f},
        {"Step(1, 0.999)", FloatHelper::Step(1.0f, 0.999f), 0.0f},
        {"Step(-1, 0)", FloatHelper::Step(-1.0f, 0.0f), 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.actual, c.expected) << c.name;
}

} // namespace
