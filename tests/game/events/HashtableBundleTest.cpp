/*
 * Tests a store of mixed values under string keys, above all what a read gives when the key is
 * absent or holds another type.
 */
#include "events/HashtableBundle.h"

#include "engine/core/Log.h"

#include <any>
#include <gtest/gtest.h>
#include <string>

namespace {

using Orvelle::Events::HashtableBundle;
using Orvelle::Events::IBundle;

TEST(HashtableBundleTest, AddReplacesAndGetReadsBack) {
    HashtableBundle concrete;
    IBundle& bundle = concrete;
    bundle.Add("price", 10);
    bundle.Add("price", 25);
    bundle.Add("title", "Room A");

    EXPECT_EQ(bundle.Get<int>("price"), 25);
    // Added as a string literal but read as std::string, so the bundle bridges the two types.
    EXPECT_EQ(bundle.Get<std::string>("title"), "Room A");
    int price = 0;
    EXPECT_TRUE(bundle.TryGet("price", price));
    EXPECT_EQ(price, 25);

    bundle.ClearAll();
    EXPECT_FALSE(bundle.Contains("price"));
}

TEST(HashtableBundleTest, MissingKeyYieldsTheEmptyValueSilently) {
    engine::LogCapture log;
    HashtableBundle bundle;
    EXPECT_EQ(bundle.Get<int>("absent"), 0);
    EXPECT_EQ(bundle.Get<std::string>("absent"), "");
    int value = 7;
    EXPECT_FALSE(bundle.TryGet("absent", value));
    // A miss overwrites the 7 with 0, so a caller cannot keep a fallback in the output variable.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(HashtableBundleTest, WrongTypeIsLoggedByGetAndThrownByTryGet) {
    engine::LogCapture log;
    HashtableBundle bundle;
    bundle.Add("price", 10);

    // Get logs the mismatch and returns the empty value, so its result alone does not tell a wrong
    // type from a stored zero.
    EXPECT_EQ(bundle.Get<float>("price"), 0.0f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_TRUE(log.Contains("price"));

    float value = 0.0f;
    EXPECT_THROW(bundle.TryGet("price", value), std::bad_any_cast);
    // TryGet leaves the reporting to its caller: it throws and adds no second line.
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
