#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFileWrite.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFiles.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using engine::Json;
using storage_test::ReadText;
using storage_test::WriteText;

struct Damage {
    const char* label;
    std::function<std::string(const std::string& intact)> apply;
    const char* problem; // expected in the log line
};

const Damage kDamages[] = {
    {"truncated", [](const std::string& intact) { return intact.substr(0, intact.size() / 2); },
     "not valid JSON"},
    {"empty", [](const std::string&) { return std::string(); }, "not valid JSON"},
    {"not JSON", [](const std::string&) { return std::string("flush { all"); }, "not valid JSON"},
    {"edited value",
     [](const std::string& intact) {
         Json document = Json::parse(intact);
         document["entries"]["counter"]["int"] = 3;
         return document.dump();
     },
     "checksum mismatch"},
    {"no checksum",
     [](const std::string& intact) {
         Json document = Json::parse(intact);
         document.erase("checksum");
         return document.dump();
     },
     "no checksum"},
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
         return engine::SealDocument(engine::kPreferencesFormat, {{"counter", {{"int", 4294967296}}}});
     },
     "not a typed value"},
    {"untyped entry",
     [](const std::string&) {
         return engine::SealDocument(engine::kPreferencesFormat, {{"counter", 2}});
     },
     "not a typed value"},
    {"bad float bits",
     [](const std::string&) {
         return engine::SealDocument(engine::kPreferencesFormat, {{"counter", {{"float", "3fc0"}}}});
     },
     "not a typed value"},
};

std::filesystem::path WithSuffix(std::filesystem::path path, std::string_view suffix) {
    return path += suffix;
}

// Replaces a file's content with its damaged form and returns that form.
std::string DamageFile(const std::filesystem::path& file, const Damage& damage) {
    const std::string damaged = damage.apply(ReadText(file));
    WriteText(file, damaged);
    return damaged;
}

enum class Previous { Intact, DamagedToo, Absent };
const char* const kPreviousNames[] = {"previous intact", "previous damaged too", "no previous"};

TEST(DamagedFiles, FallBackToThePreviousGenerationThenDefaultsAndKeepTheDamage) {
    for (const Damage& damage : kDamages) {
        for (Previous previous : {Previous::Intact, Previous::DamagedToo, Previous::Absent}) {
            SCOPED_TRACE(std::string(damage.label) + " / " + kPreviousNames[static_cast<int>(previous)]);
            test::TempDir dir;
            const auto file = dir.Path() / "preferences.json";
            const auto previousFile = engine::PreviousGenerationOf(file);
            {
                engine::PreferenceStore store(file);
                if (previous != Previous::Absent)
                    store.SetInt("counter", 1);
                store.SetInt("counter", 2);
            }
            const std::string damagedMain = DamageFile(file, damage);
            const std::string damagedPrevious =
                previous == Previous::DamagedToo ? DamageFile(previousFile, damage) : "";

            engine::LogCapture log;
            engine::PreferenceStore store(file);
            EXPECT_EQ(store.GetInt("counter", -1), previous == Previous::Intact ? 1 : -1);
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
            EXPECT_TRUE(log.Contains(file.string()));
            EXPECT_TRUE(log.Contains(damage.problem)) << log.Lines()[0].text;
            EXPECT_EQ(ReadText(WithSuffix(file, ".corrupt")), damagedMain);
            EXPECT_FALSE(std::filesystem::exists(file));
            if (previous == Previous::DamagedToo) {
                EXPECT_EQ(ReadText(WithSuffix(previousFile, ".corrupt")), damagedPrevious);
            }

            // Later saves never overwrite the kept copy.
            store.SetInt("counter", 7);
            EXPECT_EQ(engine::PreferenceStore(file).GetInt("counter", -1), 7);
            EXPECT_EQ(ReadText(WithSuffix(file, ".corrupt")), damagedMain);
            EXPECT_EQ(log.Lines().size(), 1u);
        }
    }
}

TEST(DamagedFiles, EachDamagedCopyIsKeptUnderItsOwnName) {
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    engine::LogCapture log;
    engine::PreferenceStore(file).SetInt("counter", 1);
    WriteText(file, "first damage");
    engine::PreferenceStore(file).SetInt("counter", 2);
    WriteText(file, "second damage");
    EXPECT_EQ(engine::PreferenceStore(file).GetInt("counter", -1), -1);
    EXPECT_EQ(ReadText(WithSuffix(file, ".corrupt")), "first damage");
    EXPECT_EQ(ReadText(WithSuffix(file, ".2.corrupt")), "second damage");
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(DamagedFiles, MissingFileWithAPreviousGenerationLoadsItWithoutError) {
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    {
        engine::PreferenceStore store(file);
        store.SetInt("counter", 1);
        store.SetInt("counter", 2);
    }
    // What a kill between moving the file to its previous generation and renaming the new one leaves.
    std::filesystem::remove(file);
    engine::LogCapture log;
    engine::PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("counter", -1), 1);
    store.SetInt("counter", 3);
    EXPECT_EQ(engine::PreferenceStore(file).GetInt("counter", -1), 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
}

TEST(DamagedFiles, SaveFilesFallBackTheSameWay) {
    test::TempDir dir;
    const std::string path = "ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e";
    const auto file = dir.Path() / "ToiletRoom" / "3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e.json";
    {
        engine::SaveFile save = engine::SaveFileStore(dir.Path()).Open(path);
        save.SetInt("counter", 1);
        ASSERT_TRUE(save.Commit());
        save.SetInt("counter", 2);
        ASSERT_TRUE(save.Commit());
    }
    WriteText(file, ReadText(file).substr(0, 20));
    engine::LogCapture log;
    EXPECT_EQ(engine::SaveFileStore(dir.Path()).Open(path).GetInt("counter", -1), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_TRUE(std::filesystem::exists(WithSuffix(file, ".corrupt")));
}

} // namespace
