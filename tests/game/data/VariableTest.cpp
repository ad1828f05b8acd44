/*
 * Pins down when an observable value raises its change event, what the event carries and how
 * subscribers are run. RaisesChange assigns two values in turn and reports whether the second one
 * reached a ChangeLog attached between them, which covers the equality rules of the different
 * value types. The remaining tests use a ChangeLog or a plain counter to check the order of
 * storing and raising, repeated subscription, nested assignment and a handler that throws.
 */
#include "data/Variable.h"

#include "engine/core/Scene.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using Orvelle::Events::ValueDataChanged;

// Counts the changes one variable raises; subscribes on construction.
template <class V> struct ChangeLog {
    using T = typename V::ValueType;
    // The handler captures `this`, so a log must stay where it was built and outlive the last
    // assignment to its variable.
    explicit ChangeLog(V& variable) : variable(variable) {
        variable.onValueChanged.Subscribe(
            engine::Delegate<void(ValueDataChanged<T>)>::Lambda(this, [this](ValueDataChanged<T> change) {
                changes.push_back(change);
                // Reads the variable in the middle of the dispatch, which shows whether the value
                // was stored before the handlers ran.
                valueSeen.push_back(this->variable.Value());
            }));
    }
    V& variable;
    std::vector<ValueDataChanged<T>> changes;
    // Parallel to `changes`: entry i is what Value() returned while change i was being delivered.
    std::vector<T> valueSeen;
};

// Whether assigning `next` over `current` raises a change.
template <class V> bool RaisesChange(typename V::ValueType current, typename V::ValueType next) {
    V variable;
    variable.SetValue(current);
    // Attached after the first assignment, so the step from the default value to `current` stays
    // out of the log.
    ChangeLog<V> log(variable);
    variable.SetValue(next);
    return !log.changes.empty();
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(VariableTest, OnlyRealChangesRaise) {
    EXPECT_FALSE(RaisesChange<IntVariable>(5, 5));
    EXPECT_TRUE(RaisesChange<IntVariable>(5, 6));

    // NaN is unequal to itself under ==, so a plain comparison would raise here; the variable has
    // to count NaN over NaN as no change.
    EXPECT_FALSE(RaisesChange<FloatVariable>(kNaN, kNaN));
    EXPECT_FALSE(RaisesChange<FloatVariable>(0.0f, 0.0f));
    EXPECT_TRUE(RaisesChange<FloatVariable>(0.0f, kNaN));
    EXPECT_TRUE(RaisesChange<FloatVariable>(kNaN, 0.0f));
    // nextafter gives the closest float above 1, so no tolerance is applied: the smallest possible
    // step is a change.
    EXPECT_TRUE(RaisesChange<FloatVariable>(1.0f, std::nextafter(1.0f, 2.0f)));

    const glm::vec3 v(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(RaisesChange<Vector3Variable>(v, v));
    EXPECT_TRUE(RaisesChange<Vector3Variable>(v, {1.0f, 2.0f, std::nextafter(3.0f, 4.0f)}));
    // The NaN rule holds for a component inside a vector too.
    EXPECT_FALSE(RaisesChange<Vector3Variable>({kNaN, 0.0f, 0.0f}, {kNaN, 0.0f, 0.0f}));

    EXPECT_FALSE(RaisesChange<StringVariable>("", ""));
    EXPECT_FALSE(RaisesChange<StringVariable>("paper", "paper"));
    EXPECT_TRUE(RaisesChange<StringVariable>("paper", "Paper"));
}

TEST(VariableTest, SceneObjectsCompareByIdentity) {
    engine::Scene scene;
    engine::GameObject& a = scene.CreateGameObject("a");
    engine::GameObject& b = scene.CreateGameObject("b");
    EXPECT_FALSE(RaisesChange<SceneObjectVariable>(&a, &a));
    EXPECT_TRUE(RaisesChange<SceneObjectVariable>(&a, &b));
    // Pointers are compared, null included: null over null is no change, while clearing a set
    // reference is one.
    EXPECT_FALSE(RaisesChange<SceneObjectVariable>(nullptr, nullptr));
    EXPECT_TRUE(RaisesChange<SceneObjectVariable>(&a, nullptr));
}

TEST(VariableTest, HandlerSeesTheChangeAndTheStoredValue) {
    IntVariable variable;
    variable.SetValue(3);
    ChangeLog log(variable);

    variable.SetValue(7);

    ASSERT_EQ(log.changes.size(), 1u);
    EXPECT_EQ(log.changes[0].oldValue(), 3);
    EXPECT_EQ(log.changes[0].newValue(), 7);
    // The handler already reads 7, so the value is stored before the event goes out.
    EXPECT_EQ(log.valueSeen[0], 7);
    EXPECT_EQ(static_cast<int>(variable), 7);
}

TEST(VariableTest, ChangesBeforeSubscribingAreNotReplayed) {
    IntVariable variable;
    variable.SetValue(4);
    ChangeLog log(variable);
    EXPECT_TRUE(log.changes.empty());
    EXPECT_EQ(variable.Value(), 4);
}

TEST(VariableTest, SubscribingTwiceRunsTwiceAndOneUnsubscribeRemovesOne) {
    IntVariable variable;
    int calls = 0;
    auto handler = engine::Delegate<void(ValueDataChanged<int32_t>)>::Lambda(
        &calls, [p = &calls](ValueDataChanged<int32_t>) { ++*p; });
    // The same delegate is subscribed twice and not merged. The first assignment adds 2 calls;
    // after one Unsubscribe the second adds 1, giving 3.
    variable.onValueChanged.Subscribe(handler);
    variable.onValueChanged.Subscribe(handler);

    variable.SetValue(1);
    EXPECT_EQ(calls, 2);

    variable.onValueChanged.Unsubscribe(handler);
    variable.SetValue(2);
    EXPECT_EQ(calls, 3);
}

TEST(VariableTest, NestedAssignmentRaisesBeforeTheOuterDispatchGoesOn) {
    IntVariable variable;
    variable.onValueChanged.Subscribe(engine::Delegate<void(ValueDataChanged<int32_t>)>::Lambda(
        &variable, [v = &variable](ValueDataChanged<int32_t> change) {
            // The test for 1 ends the recursion: the nested change carries 2 and assigns nothing
            // more.
            if (change.newValue() == 1)
                v->SetValue(2);
        }));
    // Subscribed second, so it hears of 0 to 1 only after the first handler has finished its
    // nested assignment of 2.
    ChangeLog log(variable);

    variable.SetValue(1);

    // The nested change reaches the second handler first; the outer one follows with its own record
    // while Value() already holds the nested result.
    ASSERT_EQ(log.changes.size(), 2u);
    EXPECT_EQ(log.changes[0].oldValue(), 1);
    EXPECT_EQ(log.changes[0].newValue(), 2);
    EXPECT_EQ(log.changes[1].oldValue(), 0);
    EXPECT_EQ(log.changes[1].newValue(), 1);
    EXPECT_EQ(log.valueSeen, (std::vector<int32_t>{2, 2}));
}

TEST(VariableTest, ThrowingHandlerReachesTheAssignerAndTheValueStays) {
    IntVariable variable;
    variable.onValueChanged.Subscribe(engine::Delegate<void(ValueDataChanged<int32_t>)>::Lambda(
        &variable, [](ValueDataChanged<int32_t>) { throw std::runtime_error("handler broke"); }));
    // Placed behind the throwing handler; the exception ends the dispatch before this log is
    // reached.
    ChangeLog later(variable);

    EXPECT_THROW(variable.SetValue(9), std::runtime_error);
    EXPECT_EQ(variable.Value(), 9);
    EXPECT_TRUE(later.changes.empty());
}

} // namespace
