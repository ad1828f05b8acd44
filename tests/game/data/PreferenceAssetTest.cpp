/*
 * Checks preference assets: authored objects that pair a key and a default with a stored value and
 * raise an event when set. SetUp writes the assets to a content folder and loads them, while the
 * values live in a separate storage folder. The tests set values through an asset, then compare
 * the recorded events with what the asset or the store returns. The types differ in when they
 * raise and in how a stored number is read.
 */
#include "data/PreferenceAsset.h"

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Storage.h"
#include "game/data/AssetFolder.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Collects the events an asset raises from the moment of construction. The handler captures this,
// so the log must not be copied or moved and has to be alive whenever the asset raises.
template <class P> struct EventLog {
    using Data = typename P::ValueChangedData;
    explicit EventLog(P& asset) {
        asset.onValueChanged.Subscribe(engine::Delegate<void(const Data&)>::Lambda(
            this, [this](const Data& data) { records.push_back(data); }));
    }
    std::vector<Data> records;
};

class PreferenceAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The assets money and money_view share one key but have different defaults, 30 and 0, so
        // tests can tell a shared stored value from an asset's own default.
        datatest::WriteAssets(
            content.Path(), {
                                {"PPrefInt", "money", {{"key", "PLAYER_MONEY"}, {"defaultValue", 30}}},
                                {"PPrefInt", "money_view", {{"key", "PLAYER_MONEY"}, {"defaultValue", 0}}},
                                {"PPrefFloat", "cleaning", {{"key", "CLEANING"}, {"defaultValue", 3.0}}},
                                {"PPrefBool", "first_time", {{"key", "FIRST_TIME"}, {"defaultValue", true}}},
                                {"PPrefString", "name", {{"key", "NAME"}, {"defaultValue", "guest"}}},
                            });
        database = datatest::LoadAssets(content.Path());
    }
    // The result of Find is dereferenced unchecked, so the id and the type have to match an asset
    // written in SetUp.
    template <class P> P& Asset(const char* id) { return *database->Find<P>(id); }

    test::TempDir data{"data-prefs"};
    test::TempDir content{"data-prefs-content"};
    // It is optional so that a test can close the storage and open it again. It is built from the
    // path of data, which therefore comes earlier.
    std::optional<engine::ScopedStorage> storage{std::in_place, data.Path()};
    std::unique_ptr<engine::AssetDatabase> database;
};

TEST_F(PreferenceAssetTest, FreshStoreReadsTheAuthoredDefaults) {
    EXPECT_EQ(Asset<PPrefInt>("money").Get(), 30);
    EXPECT_EQ(static_cast<float>(Asset<PPrefFloat>("cleaning")), 3.0f);
    EXPECT_TRUE(Asset<PPrefBool>("first_time").Get());
    EXPECT_EQ(Asset<PPrefString>("name").Get(), "guest");
}

TEST_F(PreferenceAssetTest, IntRaisesOnEverySetFloatOnlyOnChange) {
    auto& money = Asset<PPrefInt>("money");
    EventLog moneyLog(money);
    money.Set(5);
    money.Set(5);
    ASSERT_EQ(moneyLog.records.size(), 2u);
    // Nothing was stored before the first Set, so the old value reported is the default.
    EXPECT_EQ(moneyLog.records[0].oldValue, 30);
    EXPECT_EQ(moneyLog.records[1].oldValue, 5);
    EXPECT_EQ(moneyLog.records[1].newValue, 5);

    auto& cleaning = Asset<PPrefFloat>("cleaning");
    EventLog cleaningLog(cleaning);
    cleaning.Set(2.5f);
    cleaning.Set(2.5f);
    EXPECT_EQ(cleaningLog.records.size(), 1u);
    // NaN compares unequal even to itself, so both calls count as changes and take the log from
    // one record to three.
    cleaning.Set(std::numeric_limits<float>::quiet_NaN());
    cleaning.Set(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(cleaningLog.records.size(), 3u);
}

TEST_F(PreferenceAssetTest, BoolIsStoredAsOneOrZeroAndOnlyOneReadsTrue) {
    auto& firstTime = Asset<PPrefBool>("first_time");
    firstTime.Set(true);
    EXPECT_EQ(engine::Preferences().GetInt("FIRST_TIME", -1), 1);
    firstTime.Set(false);
    EXPECT_EQ(engine::Preferences().GetInt("FIRST_TIME", -1), 0);
    // A stored 2 reads as false here because just 1 means true. PlayerPrefPersistent::Boolean
    // reads the same 2 as true, so the two must not be swapped for each other without thought.
    engine::Preferences().SetInt("FIRST_TIME", 2);
    EXPECT_FALSE(firstTime.Get());
}

TEST_F(PreferenceAssetTest, ClearRaisesNothingAndBringsBackTheDefault) {
    auto& name = Asset<PPrefString>("name");
    name.Set("Ada");
    EventLog log(name);
    name.Clear();
    EXPECT_TRUE(log.records.empty());
    // Clearing removes the entry instead of writing the default into it.
    EXPECT_FALSE(engine::Preferences().HasKey("NAME"));
    EXPECT_EQ(name.Get(), "guest");
}

TEST_F(PreferenceAssetTest, FailingHandlerIsLoggedAndTheOthersStillRun) {
    auto& money = Asset<PPrefInt>("money");
    // This handler is subscribed before the log, so a record in the log shows that the exception
    // did not cut off the handlers after it.
    money.onValueChanged.Subscribe(engine::Delegate<void(const PPrefInt::ValueChangedData&)>::Lambda(
        &money, [](const PPrefInt::ValueChangedData&) { throw std::runtime_error("display broke"); }));
    EventLog log(money);
    engine::LogCapture capture;

    EXPECT_NO_THROW(money.Set(12));

    EXPECT_EQ(log.records.size(), 1u);
    EXPECT_EQ(money.Get(), 12);
    ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(capture.Contains("money"));
    EXPECT_TRUE(capture.Contains("display broke"));
}

TEST_F(PreferenceAssetTest, AssetsSharingAKeyAgreeButOnlyTheWriterRaises) {
    auto& money = Asset<PPrefInt>("money");
    auto& view = Asset<PPrefInt>("money_view");
    EventLog viewLog(view);

    money.Set(77);

    EXPECT_EQ(view.Get(), 77);
    // A listener hears only of writes made through its own asset; a display bound to money_view
    // would have to listen to money as well.
    EXPECT_TRUE(viewLog.records.empty());
}

TEST_F(PreferenceAssetTest, ValuesSurviveARestart) {
    Asset<PPrefInt>("money").Set(45);
    // The first storage is closed before the second opens on the same folder, so the 45 read
    // afterwards is what the folder kept.
    storage.reset();
    storage.emplace(data.Path());
    EXPECT_EQ(Asset<PPrefInt>("money").Get(), 45);
}

} // namespace
