/*
 * Checks a head and tail pair held in memory and passed through its codec, covering a change to
 * one half, a round trip and a read with an unknown member. Values differ from the defaults where
 * a read must prove itself.
 */
#include "engine/core/Log.h"
#include "util/WrappedTuple.h"

#include <gtest/gtest.h>

namespace {

using Tuple = Orvelle::SerializedDataStructure::WrappedTuple<float, bool>;
using Codec = engine::FieldCodec<Tuple>;

TEST(WrappedTupleTest, SettingTheHeadChangesOnlyTheHead) {
    Tuple tuple = Tuple::Create(0.0f, false);
    tuple.SetHead(1.5f);
    EXPECT_EQ(tuple.head(), 1.5f);
    EXPECT_FALSE(tuple.tail());
}

TEST(WrappedTupleTest, StoredFormReadsBack) {
    engine::ReadContext context("desk.asset", nullptr);
    Tuple reread;
    ASSERT_TRUE(Codec::Read(Codec::Write(Tuple::Create(2.5f, true)), reread, context));
    EXPECT_EQ(reread.head(), 2.5f);
    EXPECT_TRUE(reread.tail());
}

TEST(WrappedTupleTest, UnknownMemberIsReportedAndTheRestRead) {
    engine::LogCapture log;
    engine::ReadContext context("desk.asset", nullptr);
    Tuple tuple;
    // Reading reports failure yet still fills what it knows: the whole number 4 arrives as the
    // float head, while m_Middle only produces the logged line.
    EXPECT_FALSE(Codec::Read(engine::Json::parse(R"({"m_Head": 4, "m_Middle": 1})"), tuple, context));
    EXPECT_EQ(tuple.head(), 4.0f);
    EXPECT_TRUE(log.Contains("desk.asset: m_Middle: unknown field 'm_Middle' on WrappedTuple"));
}

} // namespace
