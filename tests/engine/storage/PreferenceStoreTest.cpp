#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"
#include "support/TempDir.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace std::string_view_literals;

TEST(PreferenceStore, ValuesKeepTheirTypeAcrossReloads) {
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    const std::string_view awkwardText = "line\nbreak \"quoted\" \\ caf\xc3\xa9 \0 end"sv;
    {
        engine::PreferenceStore store(file);
        store.SetInt("lowest", std::numeric_limits<int32_t>::min());
        store.SetInt("highest", std::numeric_limits<int32_t>::max());
        store.SetFloat("volume", 0.75f);
        store.SetString("name", awkwardText);
        store.SetString("empty", "");
        store.SetInt("retyped", 5);
        store.SetString("retyped", "now text");
    }
    const engine::PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("lowest", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetInt("highest", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.GetFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(store.GetString("name", ""), awkwardText);
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("retyped", ""), "now text");

    // A key of another type, or no key at all, reads as the default.
    EXPECT_EQ(store.GetInt("retyped", -1), -1);
    EXPECT_EQ(store.GetFloat("lowest", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("volume", "none"), "none");
    EXPECT_EQ(store.GetInt("absent", 9), 9);
    EXPECT_FALSE(store.HasKey("absent"));
}

TEST(PreferenceStore, FreshInstallReadsDefaultsSilentlyAndCreatesFoldersOnFirstWrite) {
    test::TempDir dir;
    const auto file = dir.Path() / "not" / "yet" / "preferences.json";
    engine::LogCapture log;
    engine::PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("counter", 4), 4);
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));

    store.SetInt("counter", 5);
    EXPECT_EQ(engine::PreferenceStore(file).GetInt("counter", 0), 5);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(store.File(), file);
}

TEST(PreferenceStore, DeletedKeysStayDeleted) {
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    engine::PreferenceStore store(file);
    store.SetInt("kept", 1);
    store.SetInt("dropped", 2);
    store.DeleteKey("dropped");
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("dropped"));

    const engine::PreferenceStore reloaded(file);
    EXPECT_FALSE(reloaded.HasKey("dropped"));
    EXPECT_EQ(reloaded.GetInt("dropped", -1), -1);
    EXPECT_EQ(reloaded.GetInt("kept", 0), 1);
}

TEST(PreferenceStore, FloatsRoundTripBitExactly) {
    const uint32_t patterns[] = {
        0x00000000, // +0
        0x80000000, // -0
        0x3f400000, // 0.75
        0x00000001, // smallest subnormal
        0x7f7fffff, // largest finite
        0x7f800000, // +infinity
        0xff800000, // -infinity
        0x7fc00000, // quiet NaN
        0x7fa00001, // signalling NaN with a payload
        0xffc12345, // negative NaN with a payload
    };
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    {
        engine::PreferenceStore store(file);
        for (uint32_t bits : patterns)
            store.SetFloat(std::to_string(bits), std::bit_cast<float>(bits));
    }
    const engine::PreferenceStore store(file);
    for (uint32_t bits : patterns)
        EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat(std::to_string(bits), 1.0f)), bits)
            << std::hex << bits;
}

} // namespace
