/*
 * Checks the typed preference wrappers against the store they read and write. A value set through
 * one wrapper is looked up through a second wrapper or directly in engine::Preferences(), which
 * shows that the key and not the wrapper object identifies it. The fixture gives each test its own
 * storage folder, so no entry carries over.
 */
#include "data/PlayerPrefPersistent.h"

#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Tessmark::PlayerPrefPersistent;

class PlayerPrefPersistentTest : public ::testing::Test {
protected:
    // The folder is declared before the storage because the storage is built from its path and has
    // to end first.
    test::TempDir data{"data-persistent"};
    engine::ScopedStorage storage{data.Path()};
};

TEST_F(PlayerPrefPersistentTest, FreshStoreReadsTheDefault) {
    PlayerPrefPersistent::Int achievedLevel("PLAYER_ACHIEVED_LEVEL", -1);
    EXPECT_EQ(achievedLevel.Value(), -1);
    achievedLevel.SetValue(3);
    EXPECT_EQ(PlayerPrefPersistent::Int("PLAYER_ACHIEVED_LEVEL", -1).Value(), 3);
}

TEST_F(PlayerPrefPersistentTest, KeyAndDefaultFunctionsAreEvaluatedAtEachAccess) {
    std::string prefix = "menu";
    float fallback = 1.0f;
    PlayerPrefPersistent::Float volume([&prefix] { return prefix + "_BGM_VOL"; },
                                       [&fallback] { return fallback; });
    volume.SetValue(0.5f);
    EXPECT_EQ(engine::Preferences().GetFloat("menu_BGM_VOL", 0.0f), 0.5f);

    prefix = "level";
    // The key is now level_BGM_VOL, which has no entry, so the default function answers: first 1,
    // then 0.25 once fallback changes.
    EXPECT_EQ(volume.Value(), 1.0f);
    fallback = 0.25f;
    EXPECT_EQ(volume.Value(), 0.25f);
}

TEST_F(PlayerPrefPersistentTest, AllConstructorFormsReachTheSameEntry) {
    PlayerPrefPersistent::String("TITLE", "x").SetValue("Plumbrook");
    EXPECT_EQ(PlayerPrefPersistent::String("TITLE", [] { return std::string("none"); }).Value(), "Plumbrook");
    EXPECT_EQ(PlayerPrefPersistent::String([] { return "TITLE"; }, "none").Value(), "Plumbrook");
    EXPECT_EQ(PlayerPrefPersistent::String([] { return "OTHER"; }, [] { return "none"; }).Value(), "none");
    EXPECT_TRUE(PlayerPrefPersistent::Boolean("FX_ON", [] { return true; }).Value());
}

// The preference asset of the same key would read the 2 as false.
TEST_F(PlayerPrefPersistentTest, BooleanWritesOneOrZeroAndReadsAnyNonZeroAsTrue) {
    PlayerPrefPersistent::Boolean music("MUSIC_ON", false);
    music.SetValue(true);
    // The fallback of -1 tells a missing entry apart from a stored 0.
    EXPECT_EQ(engine::Preferences().GetInt("MUSIC_ON", -1), 1);

    music.SetValue(false);
    EXPECT_EQ(engine::Preferences().GetInt("MUSIC_ON", -1), 0);

    // The 2 goes straight into the store because SetValue writes just 1 or 0.
    engine::Preferences().SetInt("MUSIC_ON", 2);
    EXPECT_TRUE(music.Value());
}

} // namespace
