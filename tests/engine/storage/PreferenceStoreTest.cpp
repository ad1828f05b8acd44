/*
 * Exercises the preference store through engine::Storage, mostly by writing in one Storage,
 * letting it go out of scope, and reading the same folder through a new one. Closing the first
 * Storage writes what is still pending, so the second sees only what reached the disk. The tests
 * cover value types, deletion, exact float bits and refused keys, and use a captured log to check
 * when the store speaks and when it stays silent.
 */
#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace std::string_view_literals;

TEST(PreferenceStore, ValuesKeepTheirTypeAcrossReloads) {
    test::TempDir dir;
    // The sv suffix keeps the length of the whole literal, so the text after the embedded \0 is
    // stored and compared too; a plain C string would end there.
    const std::string_view awkwardText = "line\nbreak \"quoted\" \\ caf\xc3\xa9 \0 end"sv;
    {
        engine::Storage storage(dir.Path());
        engine::PreferenceStore& store = storage.Preferences();
        store.SetInt("lowest", std::numeric_limits<int32_t>::min());
        store.SetInt("highest", std::numeric_limits<int32_t>::max());
        store.SetFloat("volume", 0.75f);
        store.SetString("name", awkwardText);
        store.SetString("empty", "");
        store.SetInt("retyped", 5);
        // The second set replaces both the value and its type, so after the reload GetString finds
        // "now text" and GetInt falls back to its default.
        store.SetString("retyped", "now text");
    }
    engine::Storage storage(dir.Path());
    const engine::PreferenceStore& store = storage.Preferences();
    EXPECT_EQ(store.GetInt("lowest", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetInt("highest", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.GetFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(store.GetString("name", ""), awkwardText);
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("retyped", ""), "now text");

    // A key of another type, or no key at all, reads as the default.
    EXPECT_EQ(store.GetInt("retyped", -1), -1);
    // No conversion between number types takes place: "lowest" holds an int, so GetFloat returns
    // 2.5 and not the int as a float.
    EXPECT_EQ(store.GetFloat("lowest", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("volume", "none"), "none");
    EXPECT_EQ(store.GetInt("absent", 9), 9);
    EXPECT_FALSE(store.HasKey("absent"));
}

TEST(PreferenceStore, FreshInstallReadsDefaultsSilentlyAndWritesOnlyWhatChanged) {
    test::TempDir dir;
    // Neither "not" nor "yet" exists, so the first real write also depends on the missing folders
    // being created.
    const auto data = dir.Path() / "not" / "yet";
    const auto file = data / "preferences.json";
    engine::LogCapture log;
    engine::Storage storage(data);
    engine::PreferenceStore& store = storage.Preferences();
    EXPECT_EQ(store.GetInt("counter", 4), 4);
    EXPECT_TRUE(storage.Flush());
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing changed, so nothing is written";

    store.SetInt("counter", 5);
    EXPECT_TRUE(store.HasChanges());
    EXPECT_FALSE(std::filesystem::exists(file)) << "a set is written behind, at the flush";
    EXPECT_TRUE(storage.Flush());
    EXPECT_FALSE(store.HasChanges());
    const std::string written = storage_test::ReadText(file);
    // The key already holds 5 from the flushed set. Comparing before marking a change is what
    // keeps a repeated set from causing another write.
    store.SetInt("counter", 5);
    EXPECT_FALSE(store.HasChanges()) << "setting the value a key holds is no change";
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(store.File(), file);
    EXPECT_NE(written.find("\"counter\""), std::string::npos);
}

TEST(PreferenceStore, DeletedKeysStayDeleted) {
    test::TempDir dir;
    {
        engine::Storage storage(dir.Path());
        engine::PreferenceStore& store = storage.Preferences();
        store.SetInt("kept", 1);
        store.SetInt("dropped", 2);
        // Flushing first puts "dropped" on the disk. The deletion must therefore count as a change
        // of its own and rewrite the file when the storage closes, or the key would come back on
        // reload.
        ASSERT_TRUE(storage.Flush());
        store.DeleteKey("dropped");
        store.DeleteKey("never there");
        EXPECT_FALSE(store.HasKey("dropped"));
    }
    engine::Storage reloaded(dir.Path());
    EXPECT_FALSE(reloaded.Preferences().HasKey("dropped"));
    EXPECT_EQ(reloaded.Preferences().GetInt("dropped", -1), -1);
    EXPECT_EQ(reloaded.Preferences().GetInt("kept", 0), 1);
}

TEST(PreferenceStore, FloatsRoundTripBitExactly) {
    // Each pattern's decimal value serves as its key, so 0x3f400000 (0.75) is stored under
    // "1061158912".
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
    {
        engine::Storage storage(dir.Path());
        for (uint32_t bits : patterns)
            storage.Preferences().SetFloat(std::to_string(bits), std::bit_cast<float>(bits));
    }
    engine::Storage storage(dir.Path());
    // Bits are compared, not floats, because a NaN never equals itself and +0 equals -0. The
    // default 1.0f is 0x3f800000, which is not in the table, so a missing key can't pass as a
    // match.
    for (uint32_t bits : patterns)
        EXPECT_EQ(std::bit_cast<uint32_t>(storage.Preferences().GetFloat(std::to_string(bits), 1.0f)), bits)
            << std::hex << bits;
}

// Two keys that differ only in invalid bytes used to collapse into one JSON member, so the file never
// matched its checksum and every preference was lost at the next start.
TEST(PreferenceStore, KeysThatAreNotUtf8AreRefusedAndTheRestSurvives) {
    // In order: two bytes that UTF-8 never uses, a stray continuation byte after valid text, a
    // lead byte with nothing after it, an overlong form of "/", the surrogate U+D800, and
    // U+110000, one past the last code point.
    const std::string_view refused[] = {
        "\xff"sv, "\xfe"sv, "money\x80"sv, "\xc3"sv, "\xc0\xaf"sv, "\xed\xa0\x80"sv, "\xf4\x90\x80\x80"sv,
    };
    test::TempDir dir;
    engine::LogCapture log;
    {
        engine::Storage storage(dir.Path());
        storage.Preferences().SetInt("money", 250);
        storage.Preferences().SetString("caf\xc3\xa9", "ok");
        for (std::string_view key : refused) {
            storage.Preferences().SetInt(key, 1);
            EXPECT_FALSE(storage.Preferences().HasKey(key));
        }
    }
    // One error for each refused key: the set logs it, and the HasKey that follows must add
    // nothing.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), std::size(refused));
    for (const auto& line : log.Lines()) {
        EXPECT_NE(line.text.find("not valid UTF-8"), std::string::npos) << line.text;
        EXPECT_TRUE(engine::IsValidUtf8(line.text)) << "the log line shows the key escaped";
    }
    // Clearing here makes the last check cover the reload alone, which must find a sound file and
    // have nothing to report.
    log.Clear();
    engine::Storage storage(dir.Path());
    EXPECT_EQ(storage.Preferences().GetInt("money", -1), 250);
    EXPECT_EQ(storage.Preferences().GetString("caf\xc3\xa9", ""), "ok");
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
