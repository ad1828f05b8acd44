#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFileWrite.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Tests run as root, where permissions stop nothing. A folder in the way of the temporary file stops
// root too, and fails the write where it must not disturb the file already there.
TEST(WriteFailure, KeepsTheOldFileAndLogsOncePerFailingStreak) {
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    const auto blocker = engine::TemporaryFileOf(file);
    engine::PreferenceStore store(file);
    store.SetInt("counter", 1);

    engine::LogCapture log;
    std::filesystem::create_directory(blocker);
    store.SetInt("counter", 2);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_EQ(store.GetInt("counter", -1), 2);
    store.SetInt("counter", 3);
    store.DeleteKey("counter");
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(engine::PreferenceStore(file).GetInt("counter", -1), 1);

    std::filesystem::remove(blocker);
    store.SetInt("counter", 4);
    EXPECT_EQ(engine::PreferenceStore(file).GetInt("counter", -1), 4);
    EXPECT_EQ(log.Lines().size(), 1u);

    std::filesystem::create_directory(blocker);
    store.SetInt("counter", 5);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(engine::PreferenceStore(file).GetInt("counter", -1), 4);
}

TEST(WriteFailure, CommitReportsAFolderThatIsAFile) {
    test::TempDir dir;
    const std::string path = "ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e";
    const auto folder = dir.Path() / "ToiletRoom";
    storage_test::WriteText(folder, "not a folder");

    engine::LogCapture log;
    engine::SaveFileStore store(dir.Path());
    engine::SaveFile save = store.Open(path);
    save.SetInt("counter", 1);
    EXPECT_FALSE(save.Commit());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains((folder / "3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e.json").string()));

    // The same file opened again is still the same failing streak.
    EXPECT_FALSE(save.Commit());
    EXPECT_FALSE(store.Open(path).Commit());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(save.GetInt("counter", -1), 1);
    EXPECT_EQ(storage_test::ReadText(folder), "not a folder");
}

} // namespace
