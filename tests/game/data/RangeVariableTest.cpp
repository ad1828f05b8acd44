/*
 * Checks ranges of float, int and vector values and the references that track a value within a
 * range. MakeRange creates a range in the fixture's database and sets its bounds; the tests then
 * convert values to fractions and weights to values and ask whether a value is outside. A
 * reference keeps its value together with a fraction computed at assignment, and raises an event
 * when the value changes. Moving the bounds does not touch that stored fraction.
 */
#include "data/RangeVariable.h"

#include "engine/content/AssetDatabase.h"

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using Orvelle::Events::ValueDataChanged;

// The id is taken from the number of entries, so several ranges made in one test get different
// ids. The returned reference is valid only as long as the database.
template <class R>
R& MakeRange(engine::AssetDatabase& database, typename R::ValueType min, typename R::ValueType max) {
    R& range = database.Create<R>("range" + std::to_string(database.entries().size()));
    range.SetMinValue(min);
    range.SetMaxValue(max);
    return range;
}

class RangeVariableTest : public ::testing::Test {
protected:
    engine::AssetDatabase database;
};

TEST_F(RangeVariableTest, FloatRangeFractionsAndBounds) {
    auto& range = MakeRange<RangeFloatVariable>(database, 2.0f, 6.0f);
    // The fraction is clamped but the range check is not: 9 gives 1 and is still outside. Both
    // bounds belong to the range, so 6 is inside and 6.01 is not.
    struct Case {
        float value;
        float fraction;
        bool outOfRange;
    };
    for (const Case& c : std::vector<Case>{{4.0f, 0.5f, false},
                                           {1.0f, 0.0f, true},
                                           {9.0f, 1.0f, true},
                                           {2.0f, 0.0f, false},
                                           {6.0f, 1.0f, false},
                                           {6.01f, 1.0f, true}}) {
        EXPECT_FLOAT_EQ(range.CalcInverseLerpValue(c.value), c.fraction) << c.value;
        EXPECT_EQ(range.IsOutOfRange(c.value), c.outOfRange) << c.value;
    }
    EXPECT_FLOAT_EQ(range.CalcInterpolatedValue(0.25f), 3.0f);
    EXPECT_FLOAT_EQ(range.CalcInterpolatedValue(-2.0f), 2.0f);
    EXPECT_FLOAT_EQ(range.CalcInterpolatedValue(7.0f), 6.0f);
}

TEST_F(RangeVariableTest, IntRangeInterpolationTruncatesAndClampsTheWeight) {
    auto& range = MakeRange<RangeIntVariable>(database, 0, 10);
    struct Case {
        float weight;
        int32_t value;
    };
    // The result is cut off, not rounded: 0.55 of 10 is 5.5 and gives 5, and 0.99 gives 9. The
    // weight is clamped first, so 1.5 gives the upper bound.
    for (const Case& c : std::vector<Case>{{0.55f, 5}, {0.99f, 9}, {1.5f, 10}, {-1.0f, 0}})
        EXPECT_EQ(range.CalcInterpolatedValue(c.weight), c.value) << c.weight;
    EXPECT_FLOAT_EQ(range.CalcInverseLerpValue(5), 0.5f);
    EXPECT_TRUE(range.IsOutOfRange(11));
    EXPECT_FALSE(range.IsOutOfRange(10));

    // The largest int32_t has no exact float; it rounds up to a value that no longer fits the
    // type. Interpolating in float and converting back would overflow here.
    auto& wide = MakeRange<RangeIntVariable>(database, 0, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(wide.CalcInterpolatedValue(1.0f), std::numeric_limits<int32_t>::max());
}

TEST_F(RangeVariableTest, EmptyRangesMapEverythingToZeroAndInterpolateToMin) {
    // With equal bounds the width is zero and a division would fail, so each value gives the
    // fraction 0, even 100, which lies far outside.
    auto& floats = MakeRange<RangeFloatVariable>(database, 3.0f, 3.0f);
    EXPECT_EQ(floats.CalcInverseLerpValue(3.0f), 0.0f);
    EXPECT_EQ(floats.CalcInverseLerpValue(100.0f), 0.0f);
    EXPECT_EQ(floats.CalcInterpolatedValue(0.7f), 3.0f);

    auto& ints = MakeRange<RangeIntVariable>(database, 4, 4);
    EXPECT_EQ(ints.CalcInverseLerpValue(9), 0.0f);
    EXPECT_EQ(ints.CalcInterpolatedValue(1.0f), 4);

    const glm::vec3 point(1, 1, 1);
    auto& vectors = MakeRange<RangeVector3Variable>(database, point, point);
    EXPECT_FALSE(vectors.IsOutOfRange(point));
    EXPECT_EQ(vectors.CalcInverseLerpValue(point), 0.0f);
    EXPECT_TRUE(vectors.IsOutOfRange({1, 1, 2}));
}

TEST_F(RangeVariableTest, Vector3RangeIsTheSegmentFromMinToMax) {
    auto& range = MakeRange<RangeVector3Variable>(database, {0, 0, 0}, {2, 0, 0});
    struct Case {
        glm::vec3 value;
        float fraction;
        bool outOfRange;
    };
    // A point off the segment gets the fraction 0 and is not clamped to the nearer end: (3, 0, 0)
    // gives 0, where a float range would give 1. The point (1, 1, 0) is level with the middle but
    // beside the line, so it is outside too.
    for (const Case& c : std::vector<Case>{{{1, 0, 0}, 0.5f, false},
                                           {{0, 0, 0}, 0.0f, false},
                                           {{2, 0, 0}, 1.0f, false},
                                           {{3, 0, 0}, 0.0f, true},
                                           {{1, 1, 0}, 0.0f, true},
                                           {{-1, 0, 0}, 0.0f, true}}) {
        EXPECT_FLOAT_EQ(range.CalcInverseLerpValue(c.value), c.fraction) << c.value.x << "," << c.value.y;
        EXPECT_EQ(range.IsOutOfRange(c.value), c.outOfRange) << c.value.x << "," << c.value.y;
    }
    EXPECT_EQ(range.CalcInterpolatedValue(0.25f), glm::vec3(0.5f, 0, 0));
    EXPECT_EQ(range.CalcInterpolatedValue(3.0f), glm::vec3(2, 0, 0));
}

TEST_F(RangeVariableTest, Vector3PointsLerpedOntoASlantedSegmentAreInRange) {
    // The direction (3, -3, 4) and weights in tenths make rounding push the computed points
    // slightly off the exact line. The range check needs some tolerance or it would reject its own
    // results.
    auto& range = MakeRange<RangeVector3Variable>(database, {1, 2, 3}, {4, -1, 7});
    for (int step = 1; step < 10; ++step) {
        const float weight = static_cast<float>(step) / 10.0f;
        const glm::vec3 onSegment = range.CalcInterpolatedValue(weight);
        EXPECT_FALSE(range.IsOutOfRange(onSegment)) << weight;
        EXPECT_NEAR(range.CalcInverseLerpValue(onSegment), weight, 1e-5f) << weight;
    }
    // The tolerance has to stay small enough that a shift of 0.01 is still noticed.
    EXPECT_TRUE(range.IsOutOfRange(range.CalcInterpolatedValue(0.5f) + glm::vec3(0, 0, 0.01f)));
}

// Records the changes of one reference, not of the range asset. The handler captures this, so the
// log has to stay in place while the reference can raise.
struct ReferenceLog {
    explicit ReferenceLog(RangeVariableReference<int32_t>& reference) {
        reference.onValueChanged.Subscribe(engine::Delegate<void(ValueDataChanged<int32_t>)>::Lambda(
            this, [this](ValueDataChanged<int32_t> change) { changes.push_back(change); }));
    }
    std::vector<ValueDataChanged<int32_t>> changes;
};

TEST_F(RangeVariableTest, ReferenceKeepsUnclampedValuesAndClampsOnlyTheFraction) {
    auto& range = MakeRange<RangeIntVariable>(database, 0, 10);
    RangeVariableReference<int32_t> reference = range.CreateRangeReference(4);
    // A new reference already has one handler on its event before the log adds another; the count
    // guards against extra ones being left by its creation.
    EXPECT_EQ(reference.onValueChanged.Count(), 1u);
    EXPECT_FLOAT_EQ(reference.inverseLerpValue(), 0.4f);
    ReferenceLog log(reference);

    // The 12 is stored as it is although the maximum is 10. Only the fraction is held at 1, so the
    // value can be read back exactly.
    reference.SetValue(12);

    EXPECT_EQ(reference.value(), 12);
    EXPECT_EQ(reference.inverseLerpValue(), 1.0f);
    ASSERT_EQ(log.changes.size(), 1u);
    EXPECT_EQ(log.changes[0].oldValue(), 4);
    EXPECT_EQ(log.changes[0].newValue(), 12);
}

TEST_F(RangeVariableTest, SameValueRaisesNothingButRefreshesTheFractionAfterTheBoundsMoved) {
    auto& range = MakeRange<RangeIntVariable>(database, 0, 10);
    auto reference = range.CreateRangeReference(5);
    auto other = range.CreateRangeReference(5);
    ReferenceLog log(reference);

    range.SetMaxValue(20);
    EXPECT_EQ(reference.maxValue(), 20);
    // The bound is read from the range at once, but the fraction is still the 5 / 10 computed when
    // the reference was created.
    EXPECT_FLOAT_EQ(reference.inverseLerpValue(), 0.5f);

    // Assigning the same value raises no event yet computes the fraction again, as 5 / 20 = 0.25.
    // The other reference keeps its stale 0.5 until it is assigned too; its CalcInverseLerpValue
    // uses the current bounds.
    reference.SetValue(5);

    EXPECT_TRUE(log.changes.empty());
    EXPECT_FLOAT_EQ(reference.inverseLerpValue(), 0.25f);
    EXPECT_FLOAT_EQ(other.inverseLerpValue(), 0.5f);
    EXPECT_FLOAT_EQ(other.CalcInverseLerpValue(5), 0.25f);
}

TEST_F(RangeVariableTest, ThrowingHandlerReachesTheAssignerWithValueAndFractionStored) {
    auto& range = MakeRange<RangeIntVariable>(database, 0, 10);
    auto reference = range.CreateRangeReference(0);
    reference.onValueChanged.Subscribe(engine::Delegate<void(ValueDataChanged<int32_t>)>::Lambda(
        &reference, [](ValueDataChanged<int32_t>) { throw std::runtime_error("bar broke"); }));

    // The exception leaves SetValue, unlike the preference assets, which log it. Value and
    // fraction are already stored by then, so an assigner that catches it finds 5 and 0.5, not the
    // old state.
    EXPECT_THROW(reference.SetValue(5), std::runtime_error);
    EXPECT_EQ(reference.value(), 5);
    EXPECT_FLOAT_EQ(reference.inverseLerpValue(), 0.5f);
}

} // namespace
