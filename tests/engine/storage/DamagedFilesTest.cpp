/*
 * Checks what a start does when a stored file is damaged or missing: it loads the previous
 * generation if that one is intact, otherwise the defaults, and sets damaged content aside under a
 * .corrupt name. Files are written through a real Storage, spoiled on disk once that storage is
 * gone, then read by a fresh Storage while the log is captured. The counter's value shows which
 * generation was loaded, and -1, which no test stores, shows that the default was used.
 */
#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using engine::Json;
using storage_test::ReadText;
using storage_test::WithSuffix;
using storage_test::WriteText;

// apply gets the file's intact text and returns what replaces it. Rows that ignore the argument
// build the whole content themselves.
struct Damage {
    const char* label;
    std::function<std::string(const std::string& intact)> apply;
    const char* problem; // expected in the log line
};

// The problem text is matched as a substring of the log line, so a row passes only if the file is
// refused for the intended reason. Rows made with SealDocument expect a complaint about format,
// version or entry type, not about the checksum. The overlong line starts with 1048576 + 1 spaces,
// which JSON allows before a document, so its length is its only defect.
const Damage kDamages[] = {
    {"truncated", [](const std::string& intact) { return intact.substr(0, intact.size() / 2); },
     "not valid JSON"},
    {"empty", [](const std::string&) { return std::string(); }, "not valid JSON"},
    {"not JSON", [](const std::string&) { return std::string("flush { all"); }, "not valid JSON"},
    {"edited value",
     [](const std::string& intact) {
         // 3 differs from both stored values, 2 in the main file and 1 in the previous one, so the
         // edit is a real change in either. The result is well-formed JSON with its old checksum,
         // and only that checksum can give it away.
         Json document = Json::parse(intact);
         document["entries"]["counter"]["int"] = 3;
         return document.dump();
     },
     "checksum mismatch"},
    {"no checksum",
     [](const std::string& intact) {
         // The entries stay as they were: a missing checksum has to be refused, not taken to mean
         // there is nothing to check.
         Json document = Json::parse(intact);
         document.erase("checksum");
         return document.dump();
     },
     "no checksum"},
    {"a line past the limit",
     [](const std::string& intact) { return std::string((1u << 20) + 1, ' ') + intact; },
     "its line 1 is longer than 1048576 characters"},
    {"nested too deep", [](const std::string&) { return std::string(200, '[') + std::string(200, ']'); },
     "nesting"},
    {"not an object", [](const std::string&) { return std::string("[1, 2]"); }, "not a JSON object"},
    {"wrong format",
     [](const std::string&) {
         return engine::SealDocument(engine::kSaveFileFormat, {{"counter", {{"int", 2}}}});
     },
     "format"},
    {"newer version",
     [](const std::string&) {
         return engine::SealDocument({"plumbrook.preferences", 2}, {{"counter", {{"int", 2}}}});
     },
     "version"},
    {"text where an int belongs",
     [](const std::string&) {
         return engine::SealDocument(engine::kPreferencesFormat, {{"counter", {{"int", "two"}}}});
     },
     "not a typed value"},
    {"int out of range",
     [](const std::string&) {
         // 4294967296 is 2^32, one more than 32 unsigned bits can hold. Cut down to 32 bits it
         // would become a believable 0, so it has to be refused instead.
         return engine::SealDocument(engine::kPreferencesFormat, {{"counter", {{"int", 4294967296}}}});
     },
     "not a typed value"},
    {"untyped entry",
     [](const std::string&) {
         // The bare 2 lacks the inner object that names its type.
         return engine::SealDocument(engine::kPreferencesFormat, {{"counter", 2}});
     },
     "not a typed value"},
    {"bad float bits",
     [](const std::string&) {
         return engine::SealDocument(engine::kPreferencesFormat, {{"counter", {{"float", "3fc0"}}}});
     },
     "not a typed value"},
};

// One flush per value, so each becomes a generation of its own.
void WriteCounters(const std::filesystem::path& dir, std::initializer_list<int> values) {
    // {1, 2} leaves 2 in the main file and 1 in .prev, while {2} alone leaves no .prev. The
    // storage is destroyed on return, so callers can then edit the files. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    engine::Storage storage(dir);
    for (int value : values) {
        storage.Preferences().SetInt("counter", value);
        ASSERT_TRUE(storage.Flush());
    }
}

// The temporary Storage lives until the end of the statement, so the value comes from disk and the
// folder is free again on return.
int CounterAfterStart(const std::filesystem::path& dir) {
    return engine::Storage(dir).Preferences().GetInt("counter", -1);
}

// Replaces a file's content with its damaged form and returns that form.
std::string DamageFile(const std::filesystem::path& file, const Damage& damage) {
    const std::string damaged = damage.apply(ReadText(file));
    WriteText(file, damaged);
    return damaged;
}

// The values index kPreviousNames, so both lists must keep the same order.
enum class Previous { Intact, DamagedToo, Absent };
const char* const kPreviousNames[] = {"previous intact", "previous damaged too", "no previous"};

// Runs each damage against three states of the previous generation. Only an intact one can supply
// a value (1); with a damaged or absent one the read gives the default, -1.
TEST(DamagedFiles, FallBackToThePreviousGenerationThenDefaultsAndKeepTheDamage) {
    for (const Damage& damage : kDamages) {
        for (Previous previous : {Previous::Intact, Previous::DamagedToo, Previous::Absent}) {
            SCOPED_TRACE(std::string(damage.label) + " / " + kPreviousNames[static_cast<int>(previous)]);
            test::TempDir dir;
            const auto file = dir.Path() / "preferences.json";
            const auto previousFile = WithSuffix(file, ".prev");
            if (previous == Previous::Absent)
                WriteCounters(dir.Path(), {2});
            else
                WriteCounters(dir.Path(), {1, 2});
            const std::string damagedMain = DamageFile(file, damage);
            const std::string damagedPrevious =
                previous == Previous::DamagedToo ? DamageFile(previousFile, damage) : "";

            // Capture starts after the files were prepared, so the line counts below cover only
            // the starts under test.
            engine::LogCapture log;
            {
                engine::Storage storage(dir.Path());
                EXPECT_EQ(storage.Preferences().GetInt("counter", -1), previous == Previous::Intact ? 1 : -1);
                // One line is expected even when both generations are damaged.
                ASSERT_EQ(log.Lines().size(), 1u);
                EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
                EXPECT_TRUE(log.Contains(file.string()));
                EXPECT_TRUE(log.Contains(damage.problem)) << log.Lines()[0].text;
                EXPECT_EQ(ReadText(WithSuffix(file, ".corrupt")), damagedMain);
                // The damaged file was moved, not copied: its name stays free until the next flush
                // writes it.
                EXPECT_FALSE(std::filesystem::exists(file));
                if (previous == Previous::DamagedToo) {
                    EXPECT_EQ(ReadText(WithSuffix(previousFile, ".corrupt")), damagedPrevious);
                }

                // Later saves never overwrite the kept copy.
                storage.Preferences().SetInt("counter", 7);
                ASSERT_TRUE(storage.Flush());
            }
            // The storage that set 7 is destroyed by now, so 7 must have come from the files. The
            // log still holds one line afterwards, which shows that this second start found
            // nothing to complain about.
            EXPECT_EQ(CounterAfterStart(dir.Path()), 7);
            EXPECT_EQ(ReadText(WithSuffix(file, ".corrupt")), damagedMain);
            EXPECT_EQ(log.Lines().size(), 1u);
        }
    }
}

// Copies are never reused, however many there are already: the hundredth and later ones too.
TEST(DamagedFiles, EachDamagedCopyIsKeptUnderAFreshName) {
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    // The first copy is plain .corrupt and later ones carry a number from 2 up, so 130 copies end
    // at .130.corrupt. The two new damages must then land in .131.corrupt and .132.corrupt.
    constexpr int kEarlierCopies = 130;
    for (int n = 1; n <= kEarlierCopies; ++n)
        WriteText(n == 1 ? WithSuffix(file, ".corrupt")
                         : WithSuffix(file, "." + std::to_string(n) + ".corrupt"),
                  "copy " + std::to_string(n));
    engine::LogCapture log;
    WriteCounters(dir.Path(), {1});
    WriteText(file, "first damage");
    // This start finds the first damage and moves it aside before writing 2. No intact main file
    // is left to become .prev, so after the second damage the read below falls through to -1.
    WriteCounters(dir.Path(), {2});
    WriteText(file, "second damage");
    EXPECT_EQ(CounterAfterStart(dir.Path()), -1);
    for (int n = 1; n <= kEarlierCopies; ++n)
        ASSERT_EQ(ReadText(n == 1 ? WithSuffix(file, ".corrupt")
                                  : WithSuffix(file, "." + std::to_string(n) + ".corrupt")),
                  "copy " + std::to_string(n));
    EXPECT_EQ(ReadText(WithSuffix(file, "." + std::to_string(kEarlierCopies + 1) + ".corrupt")),
              "first damage");
    EXPECT_EQ(ReadText(WithSuffix(file, "." + std::to_string(kEarlierCopies + 2) + ".corrupt")),
              "second damage");
    EXPECT_EQ(log.Lines().size(), 2u);
}

// A missing main file is not damage: the previous generation is loaded without an error or
// warning.
TEST(DamagedFiles, MissingFileWithAPreviousGenerationLoadsItWithoutError) {
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    WriteCounters(dir.Path(), {1, 2});
    std::filesystem::remove(file);
    engine::LogCapture log;
    {
        engine::Storage storage(dir.Path());
        EXPECT_EQ(storage.Preferences().GetInt("counter", -1), 1);
        // No Flush follows; destroying the storage has to save the 3 that the next start reads.
        storage.Preferences().SetInt("counter", 3);
    }
    EXPECT_EQ(CounterAfterStart(dir.Path()), 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
}

// Repeats the fallback for a room's save file, where each Commit makes a generation as Flush does
// for preferences. Cutting the file to 20 characters spoils the 2, so the 1 from the first Commit
// is read.
TEST(DamagedFiles, SaveFilesFallBackTheSameWay) {
    test::TempDir dir;
    const auto file = storage_test::RoomFile(dir.Path());
    {
        engine::Storage storage(dir.Path());
        engine::SaveFile save = storage.SaveFiles().Open(storage_test::kRoomPath);
        save.SetInt("counter", 1);
        ASSERT_TRUE(save.Commit());
        save.SetInt("counter", 2);
        ASSERT_TRUE(save.Commit());
    }
    WriteText(file, ReadText(file).substr(0, 20));
    engine::LogCapture log;
    engine::Storage storage(dir.Path());
    EXPECT_EQ(storage.SaveFiles().Open(storage_test::kRoomPath).GetInt("counter", -1), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_TRUE(std::filesystem::exists(WithSuffix(file, ".corrupt")));
}

} // namespace
