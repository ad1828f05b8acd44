#include "FileFaults.h"
#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using file_faults::Call;
using file_faults::ScopedFault;

// One frame's payment: money leaves the preferences and lands in the room's save file.
void Pay(engine::Storage& storage, int money, int paid) {
    storage.Preferences().SetInt("money", money);
    storage.SaveFiles().Open(storage_test::kRoomPath).SetInt("Purchase", paid);
}

struct Seen {
    int money;
    int paid;
};

Seen Start(const fs::path& dir) {
    engine::Storage storage(dir);
    return {storage.Preferences().GetInt("money", -1),
            storage.SaveFiles().Open(storage_test::kRoomPath).GetInt("Purchase", -1)};
}

// The directory as a kill at this instant would leave it (the lock goes with the process).
void Snapshot(const fs::path& from, const fs::path& to) {
    fs::copy(from, to, fs::copy_options::recursive);
}

// A commit that stops after some of its files were replaced is finished by the next start, so
// the files never disagree about which frame they belong to; the failure's log line says what that
// start will read.
TEST(CommitJournal, AnInterruptedCommitIsFinishedAtTheNextStart) {
    struct Case {
        const char* label;
        Call call;
        const char* name;
        Seen expected;    // what the next start sees
        const char* said; // by the failed commit's log line
    };
    const char* const kFinished = "keeps its old content for now, but the next start finishes the commit "
                                  "from commit.journal and reads the new content";
    const Case cases[] = {
        // The journal is not in place yet: the files still hold the frame before.
        {"writing the journal",
         Call::Fsync,
         "commit.journal.tmp",
         {100, 0},
         "no file of this commit was written"},
        // The journal is whole; the first or the second file did not get its new content.
        {"replacing the preferences", Call::Rename, "preferences.json", {70, 30}, kFinished},
        {"replacing the room",
         Call::Rename,
         "3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e.json",
         {70, 30},
         kFinished},
        // The journal is in place, but its folder sync failed, so nothing else was written.
        {"syncing the folder after the journal", Call::Fsync, "", {70, 30}, "the new content is in place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        test::TempDir killed("plumbrook-killed");
        {
            engine::Storage storage(dir.Path());
            Pay(storage, 100, 0);
            ASSERT_TRUE(storage.Flush());
            Pay(storage, 70, 30);
            engine::LogCapture log;
            {
                ScopedFault fault(c.call, *c.name ? c.name : dir.Path().filename().string(), EIO, 1);
                storage.Flush();
                ASSERT_EQ(fault.Hits(), 1);
            }
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains(c.said)) << log.Lines()[0].text;
            Snapshot(dir.Path(), killed.Path() / "data");
        }
        engine::LogCapture log;
        const Seen seen = Start(killed.Path() / "data");
        EXPECT_EQ(seen.money, c.expected.money);
        EXPECT_EQ(seen.paid, c.expected.paid);
        EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
        EXPECT_FALSE(fs::exists(killed.Path() / "data" / "commit.journal"));
    }
}

TEST(CommitJournal, ADamagedJournalIsKeptAsideAndTheFilesStayAsTheyAre) {
    test::TempDir dir;
    {
        engine::Storage storage(dir.Path());
        Pay(storage, 100, 0);
    }
    storage_test::WriteText(dir.Path() / "commit.journal", "{\"format\": \"plumbrook.commit\"");
    engine::LogCapture log;
    const Seen seen = Start(dir.Path());
    EXPECT_EQ(seen.money, 100);
    EXPECT_EQ(seen.paid, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("commit.journal is damaged")) << log.Lines()[0].text;
    EXPECT_TRUE(fs::exists(dir.Path() / "commit.journal.corrupt"));
}

} // namespace
