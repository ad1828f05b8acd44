/*
 * Loads variable assets from JSON files and checks the values they start with. SetUp writes one
 * asset for each of six variable types into a temporary folder, and the tests load that folder
 * into a new database and look the assets up by id. Values set at run time stay in the loaded
 * objects, so loading the folder again brings the authored ones back.
 */
#include "data/RangeVariable.h"
#include "data/Variable.h"
#include "engine/core/Log.h"
#include "game/data/AssetFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class DataContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::WriteAssets(folder.Path(),
                              {
                                  {"BoolVariable", "is_open", {{"initialValue", true}}},
                                  {"IntVariable", "room_price", {{"initialValue", 50}}},
                                  {"FloatVariable", "speed", {{"initialValue", 3.5}}},
                                  {"StringVariable", "title", {{"initialValue", "Plumbrook"}}},
                                  {"Vector3Variable", "offset", {{"initialValue", {1, 2, 3}}}},
                                  {"RangeFloatVariable", "progress", {{"m_MinValue", 2}, {"m_MaxValue", 6}}},
                              });
    }
    test::TempDir folder{"data-content"};
};

TEST_F(DataContentTest, EveryLoadStartsFromTheAuthoredValues) {
    {
        // The block ends the life of this database before the reload, so price and progress must
        // not be used beyond it.
        auto database = datatest::LoadAssets(folder.Path());
        auto* price = database->Find<IntVariable>("room_price");
        auto* progress = database->Find<RangeFloatVariable>("progress");
        ASSERT_TRUE(price && progress);
        EXPECT_TRUE(database->Find<BoolVariable>("is_open")->Value());
        EXPECT_EQ(price->Value(), 50);
        EXPECT_FLOAT_EQ(database->Find<FloatVariable>("speed")->Value(), 3.5f);
        EXPECT_EQ(database->Find<StringVariable>("title")->Value(), "Plumbrook");
        EXPECT_EQ(database->Find<Vector3Variable>("offset")->Value(), glm::vec3(1, 2, 3));
        EXPECT_EQ(progress->minValue(), 2.0f);
        EXPECT_EQ(progress->maxValue(), 6.0f);

        price->SetValue(80);
        progress->SetMaxValue(10.0f);
        // SetValue changes the current value only; the authored 50 stays readable beside the 80.
        EXPECT_EQ(price->InitialValue(), 50);
    }
    auto reloaded = datatest::LoadAssets(folder.Path());
    EXPECT_EQ(reloaded->Find<IntVariable>("room_price")->Value(), 50);
    EXPECT_EQ(reloaded->Find<RangeFloatVariable>("progress")->maxValue(), 6.0f);
}

TEST_F(DataContentTest, BadAuthoredValueIsReportedAndTheDefaultKept) {
    // Only room_price.json is replaced, with text where a number belongs. The other files from
    // SetUp are loaded too, so the single error counted below also shows that they load without
    // one.
    datatest::WriteAssets(folder.Path(), {{"IntVariable", "room_price", {{"initialValue", "fifty"}}}});
    engine::LogCapture log;

    auto database = datatest::LoadAssets(folder.Path());

    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("room_price.json"));
    EXPECT_TRUE(log.Contains("initialValue"));
    // The result is the type's own 0, since the authored 50 went with the replaced file.
    EXPECT_EQ(database->Find<IntVariable>("room_price")->Value(), 0);
}

} // namespace
