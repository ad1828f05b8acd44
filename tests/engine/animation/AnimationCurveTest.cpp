/*
 * Checks AnimationCurve by evaluating small curves whose values can be worked out by hand. The
 * tests go from interpolation between keys, through wrapping outside them and keys listed out of
 * order, to a curve read from JSON. A key is written as time, value, incoming tangent and outgoing
 * tangent, where the tangents may be left out.
 */
#include "engine/animation/AnimationCurve.h"

#include "engine/content/FieldCodec.h"
#include "engine/content/ReadContext.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using engine::AnimationCurve;
using engine::CurveInterpolation;
using engine::CurveWrapMode;

// A curve without keys gives 0 and one with a single key gives that key's value at any time.
// Hermite with flat tangents follows 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. The
// unordered curve must be read by time: 0.25 lies half-way between the keys at 0 and 0.5, which
// gives 1.
TEST(AnimationCurveTest, Evaluates) {
    const AnimationCurve none;
    const AnimationCurve single({{2.0f, 3.0f}});
    const AnimationCurve ramp({{0.0f, 0.0f}, {1.0f, 2.0f}}, CurveInterpolation::Linear);
    const AnimationCurve easeInOut({{0.0f, 0.0f}, {1.0f, 1.0f}}, CurveInterpolation::Hermite);
    const AnimationCurve sloped({{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}},
                                CurveInterpolation::Hermite);
    const AnimationCurve unordered({{1.0f, 2.0f}, {0.0f, 0.0f}, {0.5f, 2.0f}}, CurveInterpolation::Linear);
    struct Case {
        const AnimationCurve& curve;
        float time;
        float expected;
    } cases[] = {
        {none, 0.5f, 0.0f},           {single, -1.0f, 3.0f},
        {ramp, 0.25f, 0.5f},          {ramp, -1.0f, 0.0f}, // held before the first key
        {ramp, 1.5f, 2.0f},                                // and after the last
        {easeInOut, 0.25f, 0.15625f}, {easeInOut, 0.5f, 0.5f},
        {sloped, 0.25f, 0.25f}, // tangents equal to the slope give a straight line
        {unordered, 0.25f, 1.0f},     {unordered, 0.75f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.curve.Evaluate(c.time), c.expected) << "at " << c.time;
}

// The keys span 2 seconds. Looping moves -0.5 forward by one span to 1.5. Ping-pong runs backwards
// in every second span, so 2.5 becomes 2 - 0.5 = 1.5, and 4.5 is in a forward span again and
// becomes 0.5.
TEST(AnimationCurveTest, WrapsOutsideItsKeys) {
    AnimationCurve saw({{0.0f, 0.0f}, {2.0f, 2.0f}}, CurveInterpolation::Linear);
    saw.preWrapMode = CurveWrapMode::Loop;
    saw.postWrapMode = CurveWrapMode::PingPong;
    struct Case {
        float time;
        float expected;
    } cases[] = {
        {-0.5f, 1.5f}, {-2.0f, 0.0f}, // looped before the first key
        {2.5f, 1.5f},  {4.5f, 0.5f},  // back and forth after the last
        {1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(saw.Evaluate(c.time), c.expected) << "at " << c.time;
    // A single key spans no time, so there is no length to wrap by and its value holds everywhere.
    const AnimationCurve single({{1.0f, 4.0f}});
    EXPECT_FLOAT_EQ(single.Evaluate(9.0f), 4.0f);
}

// Keys listed out of order are found by a different search than keys in order: both must give
// the same values everywhere, at keys, between them, outside them, and at two keys sharing a time
// (where the first listed counts).
TEST(AnimationCurveTest, KeyOrderDoesNotChangeValues) {
    AnimationCurve ordered({{0.0f, 0.0f, 0.0f, 2.0f},
                            {1.0f, 1.0f, -1.0f, 0.5f},
                            {1.0f, 5.0f},
                            {2.0f, 0.0f, 1.0f, 0.0f},
                            {3.5f, -2.0f}});
    AnimationCurve shuffled = ordered;
    // The times become 2, 3.5, 0, 1, 1. The two keys at 1 keep their relative order, which matters
    // because the first listed one counts.
    std::rotate(shuffled.keys.begin(), shuffled.keys.begin() + 3, shuffled.keys.end());
    for (CurveInterpolation interpolation : {CurveInterpolation::Linear, CurveInterpolation::Hermite})
        for (CurveWrapMode wrap : {CurveWrapMode::Clamp, CurveWrapMode::Loop, CurveWrapMode::PingPong}) {
            for (AnimationCurve* curve : {&ordered, &shuffled}) {
                curve->interpolation = interpolation;
                curve->preWrapMode = wrap;
                curve->postWrapMode = wrap;
            }
            // Steps of 0.125 are exact in binary, so the loop lands precisely on the key times,
            // and the range reaches more than one 3.5 second span beyond both ends. The comparison
            // is exact, not approximate.
            for (float time = -4.0f; time <= 8.0f; time += 0.125f)
                EXPECT_EQ(shuffled.Evaluate(time), ordered.Evaluate(time)) << "at " << time;
        }
    // The loops above leave the curve on Hermite and PingPong, so both are set back before
    // checking plain values.
    ordered.interpolation = CurveInterpolation::Linear;
    ordered.preWrapMode = ordered.postWrapMode = CurveWrapMode::Clamp;
    EXPECT_FLOAT_EQ(ordered.Evaluate(1.0f), 1.0f);
    // Half-way from the first key at 1 (value 1) to the key at 2 (value 0). Starting from the
    // second key, with value 5, would give 2.5.
    EXPECT_FLOAT_EQ(ordered.Evaluate(1.5f), 0.5f);
}

TEST(AnimationCurveTest, ReadsFromContent) {
    engine::ReadContext context("curve.asset", nullptr);
    AnimationCurve curve;
    const engine::Json authored = engine::Json::parse(
        R"({"interpolation": "Linear", "postWrapMode": "Loop", "keys": [{"time": 0, "value": 1}, {"time": 2, "value": 3, "inTangent": 0.5}]})");
    ASSERT_TRUE(engine::FieldCodec<AnimationCurve>::Read(authored, curve, context));
    EXPECT_EQ(curve.interpolation, CurveInterpolation::Linear);
    ASSERT_EQ(curve.keys.size(), 2u);
    EXPECT_EQ(curve.keys[1].inTangent, 0.5f);
    // Half-way between 1 and 3; the authored tangent has no effect on a linear curve. At 3 the
    // loop wraps back to 1 and gives the same 2, where clamping would hold 3.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 2.0f);
}

} // namespace
