#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFiles.h"
#include "storage_crash/CrashLayout.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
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

constexpr int kKills = 1000;
constexpr int kMostCommitsAwaited = 2;
constexpr int kLongestDelayMicroseconds = 2000;

struct Stored {
    int32_t preference = 0;
    int32_t save = 0;
    bool even = false;
};

Stored LoadWithFreshStores(const std::filesystem::path& dir) {
    const engine::PreferenceStore preferences(dir / crash::kPreferencesFile);
    const engine::SaveFile save = engine::SaveFileStore(dir / crash::kSavesFolder).Open(crash::kSavePath);
    return {preferences.GetInt(crash::kCounterKey, 0), save.GetInt(crash::kCounterKey, 0),
            save.GetBool(crash::kEvenKey, false)};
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

// One run of the writer, killed a random short time after a random number of its commits, so kills land
// both in its first write and later ones. What survives must be the last value it reported or the one it
// was writing; with nothing reported, the value before the run or the first one it was writing. Never
// older, never torn, never back to the default.
testing::AssertionResult SurvivesKill(const std::filesystem::path& dir, const std::filesystem::path& log,
                                      int commitsToAwait, int delayMicroseconds, Stored& last) {
    const int32_t first = std::max(last.preference, last.save) + 1;
    Writer writer(dir, log);
    const std::optional<std::string> start = writer.NextLine();
    if (start != "start " + std::to_string(first))
        return testing::AssertionFailure()
               << "writer began with \"" << start.value_or("nothing") << "\", expected " << first;
    std::optional<int32_t> committed;
    std::optional<std::string> line;
    for (int i = 0; i < commitsToAwait && (line = writer.NextLine()); ++i)
        if (!(committed = ParseCounter(*line)))
            return testing::AssertionFailure() << "writer reported \"" << *line << "\"";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    const int status = writer.KillAndWait();
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return testing::AssertionFailure() << "writer stopped by itself with status " << status << ":\n"
                                           << storage_test::ReadText(log);
    while ((line = writer.NextLine()))
        if (!(committed = ParseCounter(*line)))
            return testing::AssertionFailure() << "writer reported \"" << *line << "\"";

    const Stored now = LoadWithFreshStores(dir);
    auto allowed = [&](int32_t value, int32_t before) {
        return committed ? value == *committed || value == *committed + 1 : value == before || value == first;
    };
    if (!allowed(now.preference, last.preference) || !allowed(now.save, last.save) ||
        (now.save > 0 && now.even != (now.save % 2 == 0)))
        return testing::AssertionFailure()
               << "after a kill with " << (committed ? std::to_string(*committed) : "nothing")
               << " last reported (before the run: preference " << last.preference << ", save " << last.save
               << ") found preference " << now.preference << ", save " << now.save << ", even " << now.even;
    last = now;
    return testing::AssertionSuccess();
}

TEST(StorageCrash, KillsAtRandomInstantsNeverLoseOrTearACommit) {
    test::TempDir dir("plumbrook-crash");
    test::TempDir logs("plumbrook-crash-log");
    const auto writerLog = logs.Path() / "writer.log";
    engine::LogCapture log;
    std::mt19937 random(20240617);
    std::uniform_int_distribution<int> commitsToAwait(0, kMostCommitsAwaited);
    std::uniform_int_distribution<int> delay(0, kLongestDelayMicroseconds);
    Stored last;
    for (int kill = 0; kill < kKills; ++kill)
        ASSERT_TRUE(SurvivesKill(dir.Path(), writerLog, commitsToAwait(random), delay(random), last))
            << "kill " << kill;
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
    const std::string writerLines = storage_test::ReadText(writerLog);
    EXPECT_EQ(writerLines.find("error: "), std::string::npos) << writerLines;
    EXPECT_EQ(writerLines.find("warning: "), std::string::npos) << writerLines;
}

} // namespace
