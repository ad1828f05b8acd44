#include "FileFaults.h"
#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <optional>

namespace {

using file_faults::Call;
using file_faults::ScopedFault;
using storage_test::WithSuffix;

// The counter a preferences file holds, read straight from the disk; nullopt when there is none.
std::optional<int> CounterIn(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file))
        return std::nullopt;
    const engine::Json document = engine::Json::parse(storage_test::ReadText(file), nullptr, false);
    const engine::Json* counter = document.is_object() ? &document["entries"]["counter"]["int"] : nullptr;
    return counter && counter->is_number_integer() ? std::optional<int>(counter->get<int>()) : std::nullopt;
}

// Leaves the preferences with two generations: 1 kept as previous, 2 as current.
void WriteTwoGenerations(engine::Storage& storage) {
    storage.Preferences().SetInt("counter", 1);
    ASSERT_TRUE(storage.Flush());
    storage.Preferences().SetInt("counter", 2);
    ASSERT_TRUE(storage.Flush());
}

// Tests run as root, where permissions stop nothing. A folder in the way of the temporary file stops
// root too, and fails the write where it must not disturb the file already there.
TEST(WriteFailure, KeepsTheOldFileAndLogsOncePerFailingStreak) {
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    const auto blocker = WithSuffix(file, ".tmp");
    engine::Storage storage(dir.Path());
    engine::PreferenceStore& store = storage.Preferences();
    store.SetInt("counter", 1);
    ASSERT_TRUE(storage.Flush());

    engine::LogCapture log;
    std::filesystem::create_directory(blocker);
    store.SetInt("counter", 2);
    EXPECT_FALSE(storage.Flush());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_TRUE(log.Contains("keeps its content")) << log.Lines()[0].text;
    EXPECT_EQ(store.GetInt("counter", -1), 2);
    store.SetInt("counter", 3);
    EXPECT_FALSE(storage.Flush());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(CounterIn(file), 1);

    std::filesystem::remove(blocker);
    EXPECT_TRUE(storage.Flush()) << "a change that could not be written stays pending";
    EXPECT_EQ(CounterIn(file), 3);
    EXPECT_EQ(log.Lines().size(), 1u);

    std::filesystem::create_directory(blocker);
    store.SetInt("counter", 5);
    EXPECT_FALSE(storage.Flush());
    EXPECT_EQ(log.Lines().size(), 2u);
    std::filesystem::remove(blocker);
}

TEST(WriteFailure, CommitReportsAFolderThatIsAFile) {
    test::TempDir dir;
    const auto folder = dir.Path() / "saves" / "ToiletRoom";
    std::filesystem::create_directories(folder.parent_path());
    storage_test::WriteText(folder, "not a folder");

    engine::LogCapture log;
    engine::Storage storage(dir.Path());
    engine::SaveFile save = storage.SaveFiles().Open(storage_test::kRoomPath);
    save.SetInt("counter", 1);
    EXPECT_FALSE(save.Commit());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(storage_test::RoomFile(dir.Path()).string()));

    // The same file opened again is still the same failing streak.
    EXPECT_FALSE(save.Commit());
    EXPECT_FALSE(storage.SaveFiles().Open(storage_test::kRoomPath).Commit());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(save.GetInt("counter", -1), 1);
    EXPECT_EQ(storage_test::ReadText(folder), "not a folder");
}

// A file that exists but cannot be read now is not damaged: it is neither put aside nor written
// over, and the next start that can read it finds the newest content.
TEST(ReadFailure, IsNotDamageAndTheFileIsNeverWrittenOver) {
    struct Case {
        const char* label;
        Call call;
        int error;
    };
    const Case cases[] = {
        {"open EIO", Call::Open, EIO},
        {"open EMFILE", Call::Open, EMFILE},
        {"open EACCES", Call::Open, EACCES},
        {"read EIO", Call::Read, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        const auto file = dir.Path() / "preferences.json";
        {
            engine::Storage storage(dir.Path());
            WriteTwoGenerations(storage);
        }
        engine::LogCapture log;
        {
            std::optional<engine::Storage> storage;
            {
                ScopedFault fault(c.call, "preferences.json", c.error);
                storage.emplace(dir.Path());
                EXPECT_EQ(fault.Hits(), 1);
            }
            EXPECT_EQ(storage->Preferences().GetInt("counter", -1), 1)
                << "the previous generation serves meanwhile";
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains("cannot be read")) << log.Lines()[0].text;
            EXPECT_TRUE(log.Contains("not saved over")) << log.Lines()[0].text;
            storage->Preferences().SetInt("counter", 9);
            EXPECT_FALSE(storage->Flush());
        }
        EXPECT_EQ(CounterIn(file), 2);
        EXPECT_EQ(CounterIn(WithSuffix(file, ".prev")), 1);
        EXPECT_FALSE(std::filesystem::exists(WithSuffix(file, ".corrupt")));
        engine::Storage restarted(dir.Path());
        EXPECT_EQ(restarted.Preferences().GetInt("counter", -1), 2);
    }
}

// Whatever step of a save fails, both generations that were on disk stay there, and the log line
// says what the disk holds.
TEST(WriteFailure, AFailedSaveNeverCostsTheGenerationsOnDisk) {
    struct Case {
        const char* label;
        Call call;
        const char* name; // empty: the data folder itself
        std::optional<int> current, previous;
        const char* said;
    };
    const Case cases[] = {
        {"creating the temporary", Call::Open, "preferences.json.tmp", 2, 1, "keeps its content"},
        {"syncing the temporary", Call::Fsync, "preferences.json.tmp", 2, 1, "keeps its content"},
        {"linking the previous generation", Call::Link, "preferences.json.prev.new", 2, 1,
         "keeps its content"},
        {"renaming the new content", Call::Rename, "preferences.json", 2, 1, "keeps its content"},
        {"rotating the previous generation", Call::Rename, "preferences.json.prev", 3, 1,
         "the new content is in place"},
        {"syncing the folder", Call::Fsync, "", 3, 2, "the new content is in place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        const auto file = dir.Path() / "preferences.json";
        engine::Storage storage(dir.Path());
        WriteTwoGenerations(storage);
        engine::LogCapture log;
        storage.Preferences().SetInt("counter", 3);
        {
            ScopedFault fault(c.call, *c.name ? c.name : dir.Path().filename().string(), EIO);
            EXPECT_FALSE(storage.Flush());
            EXPECT_EQ(fault.Hits(), 1);
        }
        EXPECT_EQ(CounterIn(file), c.current);
        EXPECT_EQ(CounterIn(WithSuffix(file, ".prev")), c.previous);
        EXPECT_FALSE(std::filesystem::exists(WithSuffix(file, ".tmp")));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains(c.said)) << log.Lines()[0].text;
    }
}

} // namespace
