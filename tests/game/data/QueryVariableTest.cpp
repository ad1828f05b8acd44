/*
 * Checks values that are chosen by conditions at the moment of access. A query goes through its
 * conditionals in order and uses the source of the first whose condition holds, or else its own
 * fallback; a ConditionalVariable makes the same choice for one condition and an optional
 * fallback. The tests flip flags captured by the conditions and read again, so a changed result
 * comes from a new choice and an unchanged one from the cache.
 */
#include "data/ConditionalVariable.h"
#include "data/QueryVariableBuilder.h"

#include <array>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

using Tessmark::Utils::ConditionalVariable;
using Tessmark::Utils::QueryVariable;
using Tessmark::Utils::QueryVariableBuilder;
using Source = ConditionalVariable<int>::Variable;

class QueryVariableTest : public ::testing::Test {
protected:
    // The conditions capture the fixture, so changing a or b affects a query that is already
    // built. The order of the calls is the priority: with both true the result is 1.
    QueryVariable<int> Query() {
        return QueryVariableBuilder<int>()
            .AddConditional(1, [this] { return a; })
            .AddConditional(2, [this] { return b; })
            .Fallback(0)
            .QueryVariable();
    }
    bool a = false;
    bool b = false;
};

TEST_F(QueryVariableTest, FirstConditionThatHoldsWins) {
    struct Case {
        bool a, b;
        int value;
    };
    QueryVariable<int> query = Query();
    for (const Case& c :
         std::vector<Case>{{true, true, 1}, {false, true, 2}, {true, false, 1}, {false, false, 0}}) {
        a = c.a;
        b = c.b;
        EXPECT_EQ(query.Value(), c.value) << c.a << c.b;
    }
}

TEST_F(QueryVariableTest, StaticCacheKeepsTheChosenSourceUntilCleared) {
    QueryVariable<int> query = Query();
    query.StaticCache = true;
    a = true;
    EXPECT_EQ(query.Value(), 1);
    a = false;
    EXPECT_EQ(query.Value(), 1);
    // The cache held the source of the 1 although a had become false. After clearing, the
    // conditions are asked again, none holds, and the fallback 0 is used.
    query.ClearCache();
    EXPECT_EQ(query.Value(), 0);
}

TEST_F(QueryVariableTest, TurningTheCacheOnReusesTheLastChoice) {
    QueryVariable<int> query = Query();
    b = true;
    EXPECT_EQ(query.Value(), 2);
    // The uncached read above has already recorded its choice, so the 2 stays even after b turns
    // false. Code that wants a new choice has to call ClearCache as well.
    query.StaticCache = true;
    b = false;
    EXPECT_EQ(query.Value(), 2);
}

TEST_F(QueryVariableTest, NoMatchWithoutFallbackThrows) {
    QueryVariable<int> query =
        QueryVariableBuilder<int>().AddConditional(1, [this] { return a; }).QueryVariable();
    // Building such a query is allowed; the failure comes at access and does not stick, since the
    // next read works once a is true.
    EXPECT_THROW(query.Value(), std::logic_error);
    a = true;
    EXPECT_EQ(query.Value(), 1);
}

TEST_F(QueryVariableTest, WritesGoToTheChosenSourceAndConstantsIgnoreThem) {
    int stored = 5;
    Source storedSource([&stored] { return stored; }, [&stored](int v) { stored = v; });
    ConditionalVariable<int> toStored(storedSource, std::nullopt, [this] { return a; });
    // The conditional's own fallback is never used by a query.
    ConditionalVariable<int> toConstant(Source(7), Source(99), [this] { return b; });
    QueryVariable<int> query(Source(0), {toStored, toConstant});

    a = true;
    query.SetValue(8);
    EXPECT_EQ(stored, 8);
    a = false;
    b = true;
    // The chosen source is the constant 7, which drops the write without an error.
    query.SetValue(3);
    EXPECT_EQ(query.Value(), 7);
    b = false;
    EXPECT_EQ(query.Value(), 0);
}

TEST_F(QueryVariableTest, EveryConditionalOfAQueryNeedsACondition) {
    ConditionalVariable<int> unconditional(Source(1), std::nullopt, nullptr);
    // A query rejects a missing condition when it is constructed, both from a braced list and from
    // a ready sequence.
    EXPECT_THROW(QueryVariable<int>(Source(0), {unconditional}), std::invalid_argument);
    const std::array sequence{unconditional};
    EXPECT_THROW(QueryVariable<int>(Source(0), sequence), std::invalid_argument);
}

TEST(ConditionalVariableTest, ConditionChoosesTheSourceAtEachAccess) {
    bool holds = true;
    ConditionalVariable<int> variable(10, 20, [&holds] { return holds; });
    EXPECT_EQ(variable.Value(), 10);
    holds = false;
    EXPECT_EQ(variable.Value(), 20);

    // A null condition counts as holding, so the first source is used and the fallback is ignored.
    ConditionalVariable<int> unconditional(Source(1), Source(2), nullptr);
    EXPECT_EQ(unconditional.Value(), 1);

    ConditionalVariable<int> noFallback(Source(1), std::nullopt, [] { return false; });
    EXPECT_THROW(noFallback.Value(), std::logic_error);
}

TEST(ConditionalVariableTest, BoolSourcesTakeCaptureLessLambdasAsFunctions) {
    // A lambda without captures converts to a function pointer and from there to bool, so a bool
    // source could confuse it with a constant. This has to compile and choose the functions.
    ConditionalVariable<bool>::Variable source([] { return true; }, [](bool) {});
    EXPECT_TRUE(source.Value());
}

} // namespace
