#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "storage_crash/CrashLayout.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Each kill costs a process start, a load and a few durable commits, most of it waiting for the
// disk; the default keeps the test near ten seconds on a small machine (fewer under the sanitizers,
// whose process start is slow). PLUMBROOK_CRASH_KILLS=1000 (or more) runs the full probe.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultKills = 120;
#else
constexpr int kDefaultKills = 200;
#endif
constexpr int kMostFramesAwaited = 2;
constexpr int kLongestDelayMicroseconds = 2000;

int KillsToRun() {
    const char* configured = std::getenv("PLUMBROOK_CRASH_KILLS");
    const int kills = configured ? std::atoi(configured) : 0;
    return kills > 0 ? kills : kDefaultKills;
}

struct Stored {
    int32_t frame = 0;
    int32_t money = 0;
    int32_t paid = 0;
    int32_t fees = 0;
};

Stored LoadWithFreshStorage(const std::filesystem::path& dir) {
    engine::Storage storage(dir);
    return {storage.Preferences().GetInt(crash::kFrameKey, 0),
            storage.Preferences().GetInt(crash::kMoneyKey, crash::kTotalMoney),
            storage.SaveFiles().Open(crash::kFirstRoom).GetInt(crash::kPaidKey, 0),
            storage.SaveFiles().Open(crash::kSecondRoom).GetInt(crash::kFeeKey, 0)};
}

// The crash writer running on a directory, with its report lines.
class Writer {
public:
    // The writer's own log lines go to a file, so a thousand runs do not flood the test output.
    Writer(const std::filesystem::path& dir, const std::filesystem::path& log) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        std::string program = PLUMBROOK_CRASH_WRITER;
        std::string argument = dir.string();
        char* argv[] = {program.data(), argument.data(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_output = fds[0];
    }
    ~Writer() {
        if (m_pid > 0)
            KillAndWait();
        if (m_output >= 0)
            ::close(m_output);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Blocks until a whole line arrives; nullopt once the writer is gone and everything was read.
    std::optional<std::string> NextLine() {
        for (;;) {
            if (const size_t end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            char chunk[4096];
            const ssize_t got = m_output >= 0 ? ::read(m_output, chunk, sizeof chunk) : 0;
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }

    // The wait status.
    int KillAndWait() {
        if (m_pid <= 0)
            return 0;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffer;
};

std::optional<int32_t> ParseCounter(const std::string& line) {
    int32_t value = 0;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || end != line.data() + line.size())
        return std::nullopt;
    return value;
}

// One run of the writer, killed a random short time after a random number of its frames, so kills
// land in its first commit and in later ones. What survives must be the end of the last frame it
// reported or of the one it was writing; with nothing reported, the state before the run or the
// end of its first frame. Never older, never torn between files, never back to the default.
testing::AssertionResult SurvivesKill(const std::filesystem::path& dir, const std::filesystem::path& log,
                                      int framesToAwait, int delayMicroseconds, Stored& last) {
    const int32_t first = last.frame + 1;
    Writer writer(dir, log);
    const std::optional<std::string> start = writer.NextLine();
    if (start != "start " + std::to_string(first))
        return testing::AssertionFailure()
               << "writer began with \"" << start.value_or("nothing") << "\", expected " << first;
    std::optional<int32_t> reported;
    std::optional<std::string> line;
    for (int i = 0; i < framesToAwait && (line = writer.NextLine()); ++i)
        if (!(reported = ParseCounter(*line)))
            return testing::AssertionFailure() << "writer reported \"" << *line << "\"";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    const int status = writer.KillAndWait();
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return testing::AssertionFailure() << "writer stopped by itself with status " << status << ":\n"
                                           << storage_test::ReadText(log);
    while ((line = writer.NextLine()))
        if (!(reported = ParseCounter(*line)))
            return testing::AssertionFailure() << "writer reported \"" << *line << "\"";

    const Stored now = LoadWithFreshStorage(dir);
    const bool frameAllowed = reported ? now.frame == *reported || now.frame == *reported + 1
                                       : now.frame == last.frame || now.frame == first;
    if (!frameAllowed || now.money + now.paid + now.fees != crash::kTotalMoney)
        return testing::AssertionFailure()
               << "after a kill with " << (reported ? std::to_string(*reported) : "nothing")
               << " last reported (frame " << last.frame << " before the run) found frame " << now.frame
               << ", money " << now.money << " + paid " << now.paid << " + fees " << now.fees;
    last = now;
    return testing::AssertionSuccess();
}

TEST(StorageCrash, KillsAtRandomInstantsAlwaysLeaveTheEndOfAFrame) {
    test::TempDir dir("plumbrook-crash");
    test::TempDir logs("plumbrook-crash-log");
    const auto writerLog = logs.Path() / "writer.log";
    engine::LogCapture log;
    std::mt19937 random(20240617);
    std::uniform_int_distribution<int> framesToAwait(0, kMostFramesAwaited);
    std::uniform_int_distribution<int> delay(0, kLongestDelayMicroseconds);
    Stored last;
    const int kills = KillsToRun();
    for (int kill = 0; kill < kills; ++kill)
        ASSERT_TRUE(SurvivesKill(dir.Path(), writerLog, framesToAwait(random), delay(random), last))
            << "kill " << kill;
    EXPECT_GT(last.frame, kills / 2) << "most runs should get past their first frame";
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
    const std::string writerLines = storage_test::ReadText(writerLog);
    EXPECT_EQ(writerLines.find("error: "), std::string::npos) << writerLines;
    EXPECT_EQ(writerLines.find("warning: "), std::string::npos) << writerLines;
}

} // namespace
