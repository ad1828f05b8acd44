// The ease numbering is what authored configs store, so it is checked against a table; the values
// are spot checks of the formulas and of the exact ends.

#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

namespace {

using engine::Ease;

TEST(Ease, NumberingMatchesTheStandardSet) {
    struct Case {
        Ease ease;
        int number;
    };
    const Case cases[] = {
        {Ease::Unset, 0},       {Ease::Linear, 1},        {Ease::InSine, 2},      {Ease::OutSine, 3},
        {Ease::InOutSine, 4},   {Ease::InQuad, 5},        {Ease::OutQuad, 6},     {Ease::InOutQuad, 7},
        {Ease::InCubic, 8},     {Ease::OutCubic, 9},      {Ease::InOutCubic, 10}, {Ease::InQuart, 11},
        {Ease::OutQuart, 12},   {Ease::InOutQuart, 13},   {Ease::InQuint, 14},    {Ease::OutQuint, 15},
        {Ease::InOutQuint, 16}, {Ease::InExpo, 17},       {Ease::OutExpo, 18},    {Ease::InOutExpo, 19},
        {Ease::InCirc, 20},     {Ease::OutCirc, 21},      {Ease::InOutCirc, 22},  {Ease::InElastic, 23},
        {Ease::OutElastic, 24}, {Ease::InOutElastic, 25}, {Ease::InBack, 26},     {Ease::OutBack, 27},
        {Ease::InOutBack, 28},  {Ease::InBounce, 29},     {Ease::OutBounce, 30},  {Ease::InOutBounce, 31},
        {Ease::Flash, 32},      {Ease::InFlash, 33},      {Ease::OutFlash, 34},   {Ease::InOutFlash, 35},
    };
    for (const Case& c : cases) {
        // Checked in both directions: an ease inserted in the middle of the enum shifts the
        // numbers after it, and stored configs would then play another ease.
        EXPECT_EQ(static_cast<int>(c.ease), c.number);
        EXPECT_EQ(engine::EaseFromNumber(c.number), c.ease);
    }
    // The numbers run from 0 to 35 without a gap, so the count is also the first number outside
    // the set. Numbers outside on either side give Unset.
    EXPECT_EQ(engine::kEaseCount, 36);
    EXPECT_EQ(engine::EaseFromNumber(36), Ease::Unset);
    EXPECT_EQ(engine::EaseFromNumber(-1), Ease::Unset);
}

// Compared exactly and not within a tolerance, because other tests expect a finished tween to sit
// on its end value to the bit. A time past the end, here 1.5, is held at 1 and not extrapolated.
TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    for (int n = 0; n < engine::kEaseCount; ++n) {
        const Ease ease = engine::EaseFromNumber(n);
        EXPECT_EQ(engine::EaseValue(ease, 0.0f), 0.0f) << n;
        EXPECT_EQ(engine::EaseValue(ease, 1.0f), 1.0f) << n;
        EXPECT_EQ(engine::EaseValue(ease, 1.5f), 1.0f) << n;
    }
}

// The tolerance covers expected values rounded to five places. InOutQuad at 0.25 is 2 * 0.25 *
// 0.25 = 0.125, InExpo at 0.5 is 2 to the power -5 = 0.03125, and InBack at 0.5 is below zero
// because it first pulls back.
TEST(Ease, FormulasAtSamplePoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    const Case cases[] = {
        {Ease::Unset, 0.5f, 0.75f}, // the default is OutQuad
        {Ease::Linear, 0.3f, 0.3f},       {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InSine, 0.5f, 0.29289f},    {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutCirc, 0.5f, 0.86603f},  {Ease::OutBounce, 0.5f, 0.76563f}, {Ease::InBack, 0.5f, -0.08770f},
        {Ease::Flash, 1.0f / 3.0f, 1.0f}, // first blink fully on
        {Ease::Flash, 2.0f / 3.0f, 0.0f}, // and off again
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::EaseValue(c.ease, c.t), c.expected, 1e-4f)
            << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(Ease, BackAndElasticOvershoot) {
    float highestBack = 0.0f;
    float highestElastic = 0.0f;
    // Samples 0.01 to 0.99 and leaves out the ends, which are exactly 0 and 1 and could not show
    // an overshoot.
    for (int i = 1; i < 100; ++i) {
        highestBack = std::max(highestBack, engine::EaseValue(Ease::OutBack, static_cast<float>(i) / 100.0f));
        highestElastic =
            std::max(highestElastic, engine::EaseValue(Ease::OutElastic, static_cast<float>(i) / 100.0f));
    }
    EXPECT_GT(highestBack, 1.05f);
    EXPECT_GT(highestElastic, 1.05f);
}

} // namespace
