#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using storage_test::ReadText;
using storage_test::WriteText;

// A link planted inside the data directory, pointing at a file or folder outside it: nothing outside
// may be read as ours or changed, and the stores keep working where they can.
TEST(PlantedLink, NothingOutsideTheDataDirectoryIsReadOrWritten) {
    struct Case {
        const char* planted;  // below the data directory
        bool toFolder;        // the link points at a folder outside
        bool preferencesKept; // the preference still reaches the disk
        bool roomKept;        // the room's save file still reaches the disk
    };
    const Case cases[] = {
        {"preferences.json", false, true, true},
        {"preferences.json.tmp", false, true, true},
        {"preferences.json.prev", false, true, true},
        {"preferences.json.prev.new", false, true, true},
        {"commit.journal", false, true, true},
        {"commit.journal.tmp", false, true, true},
        {"saves", true, true, false},
        {"saves/ToiletRoom", true, true, false},
        {"saves/ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e.json", false, true, true},
        {"saves/ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e.json.tmp", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        test::TempDir data;
        test::TempDir outside("plumbrook-outside");
        // What the outside holds looks like a sound store of our own, so reading it would show.
        {
            engine::Storage elsewhere(outside.Path());
            elsewhere.Preferences().SetInt("money", 666);
            elsewhere.SaveFiles().Open(storage_test::kRoomPath).SetInt("Purchase", 666);
        }
        const fs::path target = c.toFolder ? outside.Path() / fs::path(c.planted).filename()
                                           : outside.Path() / "preferences.json";
        if (c.toFolder)
            fs::create_directories(target / "ToiletRoom");
        const auto before = storage_test::ListTree(outside.Path());
        const std::string targetText = c.toFolder ? "" : ReadText(target);
        fs::create_directories((data.Path() / c.planted).parent_path());
        fs::create_symlink(target, data.Path() / c.planted);

        engine::LogCapture log;
        {
            engine::Storage storage(data.Path());
            EXPECT_EQ(storage.Preferences().GetInt("money", 0), 0) << "nothing was read through the link";
            engine::SaveFile room = storage.SaveFiles().Open(storage_test::kRoomPath);
            EXPECT_EQ(room.GetInt("Purchase", 0), 0);
            storage.Preferences().SetInt("money", 5);
            room.SetInt("Purchase", 7);
            storage.Flush();
        }
        EXPECT_EQ(storage_test::ListTree(outside.Path()), before);
        if (!c.toFolder) {
            EXPECT_EQ(ReadText(target), targetText);
        }
        engine::Storage restarted(data.Path());
        EXPECT_EQ(restarted.Preferences().GetInt("money", 0), c.preferencesKept ? 5 : 0);
        EXPECT_EQ(restarted.SaveFiles().Open(storage_test::kRoomPath).GetInt("Purchase", 0),
                  c.roomKept ? 7 : 0);
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.text.find('\n'), std::string::npos);
    }
}

} // namespace
