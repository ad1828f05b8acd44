/*
 * Checks that a data directory held by one process can be read but not written by another.
 * OtherInstance forks a child that opens the Storage, and two pipes keep both sides in step: the
 * child reports when it holds the directory, and the parent decides when it lets go.
 */
#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A second process that holds the data directory until told to go.
class OtherInstance {
public:
    explicit OtherInstance(const std::filesystem::path& dir) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            {
                // The inner scope closes the storage before _exit, which runs no destructors.
                engine::Storage storage(dir);
                storage.Preferences().SetInt("money", 100);
                const char byte = storage.Flush() ? 'y' : 'n';
                (void)!::write(ready[1], &byte, 1);
                // Blocks until the parent closes its end of the pipe. The child has closed its own
                // copy of that end, or this read would never see the end of the stream.
                char ignored;
                (void)!::read(release[0], &ignored, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char byte = 0;
        // If the child dies early the read returns 0 instead of hanging, since the parent's write
        // end is already closed.
        m_started = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
        ::close(ready[0]);
    }
    ~OtherInstance() { Stop(); }
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;

    bool Started() const { return m_started; }
    void Stop() {
        // Closing comes before waiting, because the child leaves only when its read ends.
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
        // Without this test a failed fork (-1) would wait for any child. Resetting both members
        // lets the destructor follow an explicit Stop.
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_started = false;
};

TEST(SecondInstance, SaysSoAndNeverWrites) {
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    OtherInstance first(dir.Path());
    ASSERT_TRUE(first.Started());
    const std::string written = storage_test::ReadText(file);

    engine::LogCapture log;
    {
        engine::Storage second(dir.Path());
        EXPECT_FALSE(second.IsWritable());
        EXPECT_EQ(second.Preferences().GetInt("money", 0), 100) << "it still reads";
        second.Preferences().SetInt("money", 1);
        second.SaveFiles().Open(storage_test::kRoomPath).SetInt("Purchase", 1);
        EXPECT_FALSE(second.Flush());
    }
    // Opening, two sets, a failed flush and closing together log one line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("in use by another running instance")) << log.Lines()[0].text;
    EXPECT_EQ(storage_test::ReadText(file), written);
    EXPECT_FALSE(std::filesystem::exists(storage_test::RoomFile(dir.Path())));

    first.Stop();
    engine::Storage later(dir.Path());
    EXPECT_TRUE(later.IsWritable());
}

} // namespace
