/*
 * Drives save files through a real Storage on a temporary directory: which paths Open accepts,
 * when values reach the disk, and what a handle or a write-behind source still does once its
 * storage has closed or it has been detached. Values go from a SaveFile handle into the storage,
 * and Commit, Flush or the end of the storage carries them to a JSON file below saves. Results are
 * checked in the directory itself or through a second Storage on it, so the first one sits in an
 * inner block and is destroyed before the second opens.
 */
#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

// One letter and 63 more make 64 characters, the longest prefix accepted below; the case that
// appends another "o" has 65 and is refused.
const std::string kLongestPrefix = "R" + std::string(63, 'o');

// Every accepted path must land below the root and every refused one must touch nothing, so each case
// runs in a sandbox whose whole tree is compared afterwards.
TEST(SaveFileStore, AcceptsOnlyPrefixSlashGuid) {
    struct Case {
        std::string path;
        std::string storedAs; // below the sandbox; empty when refused
    };
    // The id with a misplaced hyphen, 8e210-c5d7, keeps the full length of 36, so a check of
    // length alone would let it through. The last case needs the sv literal, which counts the
    // trailing null into the length; a plain literal would end the string before it and give the
    // first, accepted path.
    const Case cases[] = {
        {"ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e",
         "saves/ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e.json"},
        // Ids are case-insensitive and stored in lower case; prefixes keep their case.
        {"Toilet_Room2/3F2B8C1E-9D4A-4B6F-8E21-0C5D7A9B1F3E",
         "saves/Toilet_Room2/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e.json"},
        {"t/00000000-0000-0000-0000-000000000000", "saves/t/00000000-0000-0000-0000-000000000000.json"},
        {kLongestPrefix + "/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e",
         "saves/" + kLongestPrefix + "/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e.json"},
        {kLongestPrefix + "o/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e", ""},
        {"", ""},
        {"ToiletRoom", ""},
        {"ToiletRoom/", ""},
        {"..", ""},
        {"../x", ""},
        {"../3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e", ""},
        {"ToiletRoom/../3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e", ""},
        {"/ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e", ""},
        {"A/B/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e", ""},
        {"2Room/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e", ""},
        {"_Room/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e", ""},
        {"Toilet-Room/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e", ""},
        {"Toilet Room/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e", ""},
        {"ToiletRoom\\3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e", ""},
        {"ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e.json", ""},
        {"ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e/", ""},
        {"ToiletRoom/{3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e}", ""},
        {"ToiletRoom/3f2b8c1e9d4a4b6f8e210c5d7a9b1f3e", ""},
        {"ToiletRoom/3f2b8c1e-9d4a-4b6f-8e210-c5d7a9b1f3e", ""},
        {"ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3g", ""},
        {"ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f..", ""},
        {std::string("ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e\0"sv), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        test::TempDir sandbox;
        // Capturing starts before the storage is built, so a line logged while it opens would
        // count as well.
        engine::LogCapture log;
        engine::Storage storage(sandbox.Path());
        engine::SaveFile save = storage.SaveFiles().Open(c.path);
        const bool accepted = !c.storedAs.empty();
        EXPECT_EQ(save.IsValid(), accepted);
        // Refused handles get the same calls: the sets must do no harm, Commit returns false, and
        // reads give the caller's default, so GetInt yields -1 where an accepted file yields 7.
        save.SetInt("flushes", 7);
        save.SetBool("clean", true);
        EXPECT_EQ(save.Commit(), accepted);
        EXPECT_EQ(save.GetInt("flushes", -1), accepted ? 7 : -1);
        EXPECT_EQ(save.GetBool("clean", false), accepted);
        if (accepted) {
            EXPECT_TRUE(log.Lines().empty());
            const std::filesystem::path stored(c.storedAs);
            // The storage is still open here, so its lock file is part of the tree. Comparing the
            // exact set also shows that a first commit leaves no temporary file behind.
            EXPECT_EQ(storage_test::ListTree(sandbox.Path()),
                      (std::set<std::string>{"plumbrook.lock", "saves", stored.parent_path().generic_string(),
                                             stored.generic_string()}));
        } else {
            // Open accounts for the single line; the sets, reads and failed Commit that follow on
            // the refused handle add none. The assertion must stop the test on an empty log,
            // because the next check indexes the first line.
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
            EXPECT_TRUE(log.Contains("refused"));
            EXPECT_EQ(storage_test::ListTree(sandbox.Path()), std::set<std::string>{"plumbrook.lock"});
        }
    }
}

TEST(SaveFileStore, RefusalNamesThePathOnOneLine) {
    test::TempDir sandbox;
    engine::LogCapture log;
    engine::Storage storage(sandbox.Path());
    storage.SaveFiles().Open("../evil\nfake log line");
    ASSERT_EQ(log.Lines().size(), 1u);
    // The newline appears in the log as the four plain characters \x0a, so a path cannot start a
    // line of its own.
    EXPECT_TRUE(log.Contains("\"../evil\\x0afake log line\""));
    EXPECT_EQ(log.Lines()[0].text.find('\n'), std::string::npos);
}

TEST(SaveFile, ChangesAreWrittenBehindAndCommitWritesAtOnce) {
    test::TempDir dir;
    const auto file = storage_test::RoomFile(dir.Path());
    {
        engine::Storage storage(dir.Path());
        engine::SaveFile save = storage.SaveFiles().Open(storage_test::kRoomPath);
        EXPECT_EQ(save.GetInt("flushes", 3), 3);
        save.SetInt("flushes", -12);
        save.SetBool("clean", true);
        EXPECT_FALSE(std::filesystem::exists(file)) << "a set is written behind, at the flush";
        ASSERT_TRUE(save.Commit());
        EXPECT_TRUE(std::filesystem::exists(file));

        // Every handle to one path shares its values.
        engine::SaveFile again = storage.SaveFiles().Open(storage_test::kRoomPath);
        EXPECT_EQ(again.GetInt("flushes", 0), -12);
        again.SetBool("open", false);
        EXPECT_FALSE(save.GetBool("open", true));
        ASSERT_TRUE(storage.Flush());
        // Left pending on purpose: only the end of this block can write it, which the 99 read
        // below depends on.
        save.SetInt("flushes", 99);
    }
    engine::Storage storage(dir.Path());
    const engine::SaveFile save = storage.SaveFiles().Open(storage_test::kRoomPath);
    EXPECT_EQ(save.GetInt("flushes", 0), 99) << "what is pending is written when the storage closes";
    EXPECT_TRUE(save.GetBool("clean", false));
    EXPECT_FALSE(save.GetBool("open", true));
    // "clean" holds a bool, and reading it as an int gives the default instead of converting it to
    // 1.
    EXPECT_EQ(save.GetInt("clean", -1), -1);
}

// A handle kept past its storage reads what it had and writes nothing anywhere.
TEST(SaveFile, AHandleThatOutlivesItsStorageWritesNothing) {
    test::TempDir dir;
    // Declared outside the block so that it survives the storage it is opened from.
    engine::SaveFile stale;
    {
        engine::Storage storage(dir.Path());
        stale = storage.SaveFiles().Open(storage_test::kRoomPath);
        stale.SetInt("flushes", 1);
    }
    stale.SetInt("flushes", 2);
    EXPECT_FALSE(stale.Commit());
    engine::Storage storage(dir.Path());
    // The 1 was written as the first storage closed; the 2 set afterwards reached neither the file
    // nor the new storage.
    EXPECT_EQ(storage.SaveFiles().Open(storage_test::kRoomPath).GetInt("flushes", 0), 1);
}

// The owner of a file's values is asked for them just before every flush, so a value changed late
// in a frame makes that frame's commit; a value it leaves alone is no change and writes nothing.
TEST(SaveFile, AWriteBehindSourceIsAskedBeforeEveryFlush) {
    struct Room {
        int32_t paid = 0;
        int asked = 0;
        void Write(engine::SaveFile& file) {
            ++asked;
            file.SetInt("Purchase", paid);
        }
    } room;
    test::TempDir dir;
    const auto file = storage_test::RoomFile(dir.Path());
    {
        engine::Storage storage(dir.Path());
        engine::SaveFile save = storage.SaveFiles().Open(storage_test::kRoomPath);
        // The delegate is bound to the address of room, which is declared before the storage and
        // so outlives it.
        save.WriteBehindFrom(engine::Delegate<void(engine::SaveFile&)>::Of<&Room::Write>(&room));
        room.paid = 20;
        ASSERT_TRUE(storage.Flush());
        const std::string written = storage_test::ReadText(file);
        EXPECT_NE(written.find("\"Purchase\""), std::string::npos);
        // The file's time is the evidence here: the second flush asks again, gets 20 again, and
        // must not rewrite the file.
        const auto writtenAt = std::filesystem::last_write_time(file);
        ASSERT_TRUE(storage.Flush());
        EXPECT_EQ(std::filesystem::last_write_time(file), writtenAt)
            << "nothing changed, so nothing was written";
        room.paid = 35;
        save.StopWritingBehind();
        ASSERT_TRUE(storage.Flush());
        // Two flushes asked; neither detaching nor the third flush did. The 35 set before
        // detaching is therefore lost, and the file keeps 20.
        EXPECT_EQ(room.asked, 2);
    }
    engine::Storage storage(dir.Path());
    EXPECT_EQ(storage.SaveFiles().Open(storage_test::kRoomPath).GetInt("Purchase", 0), 20);
}

} // namespace
