// The end-of-frame flush hands its commit to the writer thread: the frame goes on while the disk
// works, frames handed over meanwhile become one commit holding the last of them, an explicit flush
// and the storage's end wait for everything, and a failure behind is reported and written again.
// Without a writer thread the same calls write at once.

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

constexpr const char* kPreferencesTemporary = "preferences.json.tmp";
// The writer thread, whatever the build writes with by default.
constexpr engine::StorageWrites kThreaded = engine::StorageWrites::OnWriterThread;

struct Seen {
    int money;
    int paid;
    bool operator==(const Seen&) const = default;
};

// What a start on the directory reads.
Seen Start(const fs::path& dir) {
    engine::Storage storage(dir);
    return {storage.Preferences().GetInt("money", -1),
            storage.SaveFiles().Open(storage_test::kRoomPath).GetInt("Purchase", -1)};
}

// One frame's payment, handed to the writer at the frame's end.
void PayingFrame(engine::Storage& storage, int money, int paid) {
    storage.Preferences().SetInt("money", money);
    storage.SaveFiles().Open(storage_test::kRoomPath).SetInt("Purchase", paid);
    storage.FlushBehind();
}

TEST(WriterThread, FramesGoOnWhileTheDiskWorksAndTheirCommitsMerge) {
    test::TempDir dir;
    test::TempDir killed("plumbrook-killed");
    {
        engine::Storage storage(dir.Path(), kThreaded);
        PayingFrame(storage, 100, 0);
        ASSERT_TRUE(storage.WaitForWrites());

        file_faults::ScopedStall stall(Call::Fsync, kPreferencesTemporary);
        PayingFrame(storage, 90, 10);
        stall.WaitUntilStalled(); // the writer is inside the commit of that frame
        PayingFrame(storage, 80, 20);
        PayingFrame(storage, 70, 30);
        PayingFrame(storage, 70, 30); // no change: nothing to hand over
        fs::copy(dir.Path(), killed.Path(), fs::copy_options::recursive);
        stall.Release();
        ASSERT_TRUE(storage.WaitForWrites());
        EXPECT_EQ(stall.Calls(), 2) << "the three frames behind the stalled one made one commit";
    }
    EXPECT_EQ(Start(dir.Path()), (Seen{70, 30}));
    fs::remove(killed.Path() / engine::kLockFileName);
    const Seen atTheStall = Start(killed.Path());
    EXPECT_TRUE(atTheStall == (Seen{100, 0}) || atTheStall == (Seen{90, 10}))
        << "a kill during the commit leaves the end of one frame: " << atTheStall.money << " "
        << atTheStall.paid;
}

TEST(WriterThread, FlushAndTheEndOfTheStorageWaitForTheDisk) {
    test::TempDir dir;
    {
        engine::Storage storage(dir.Path(), kThreaded);
        PayingFrame(storage, 50, 50);
        storage.Preferences().SetInt("money", 40);
        EXPECT_TRUE(storage.Flush());
        // A second instance is refused the lock but reads: the disk holds the flushed frame.
        EXPECT_EQ(Start(dir.Path()), (Seen{40, 50}));
        PayingFrame(storage, 30, 70);
    }
    EXPECT_EQ(Start(dir.Path()), (Seen{30, 70}));
}

TEST(WriterThread, AFailureBehindIsLoggedOnceAndWrittenAgain) {
    test::TempDir dir;
    engine::Storage storage(dir.Path(), kThreaded);
    engine::LogCapture log;
    {
        file_faults::ScopedFault fault(Call::Fsync, kPreferencesTemporary, EIO, 1);
        storage.Preferences().SetInt("money", 5);
        storage.FlushBehind();
        EXPECT_FALSE(storage.WaitForWrites());
        EXPECT_EQ(fault.Hits(), 1);
    }
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("preferences.json"));
    storage.FlushBehind(); // the failed file goes again, unchanged since
    EXPECT_TRUE(storage.WaitForWrites());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(Start(dir.Path()).money, 5);
}

TEST(WriterThread, WithoutAWriterThreadTheFrameWritesAtOnce) {
    test::TempDir dir;
    {
        engine::Storage storage(dir.Path(), engine::StorageWrites::OnCallingThread);
        PayingFrame(storage, 60, 40);
        EXPECT_EQ(Start(dir.Path()), (Seen{60, 40})) << "written before FlushBehind returned";
    }
}

} // namespace
