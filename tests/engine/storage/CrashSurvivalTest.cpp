#include "StorageTestFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "storage_crash/CrashLayout.h"
#include "storage_crash/CrashProcess.h"
#include "support/TempDir.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>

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
    crash::WriterProcess writer(PLUMBROOK_CRASH_WRITER, dir, log);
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
    const int kills = crash::KillsToRun("PLUMBROOK_CRASH_KILLS", kDefaultKills);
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
