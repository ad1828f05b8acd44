/*
 * Checks an append-only file of one record per line: it respects a size limit by moving earlier
 * content to a second path, refuses a record that contains a line break, and does not write
 * through a symbolic link.
 */
#include "engine/services/OutboxFile.h"

#include "engine/core/Log.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A file that cannot be opened gives no lines, so a missing outbox reads as empty.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(OutboxFileTest, AppendsWholeLinesAndRotatesAtTheLimit) {
    test::TempDir dir("outbox");
    // The test does not create "sub", so the outbox has to make it itself.
    engine::OutboxFile outbox(dir.Path() / "sub" / "outbox.jsonl", 32);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(outbox.Append("{\"n\":" + std::to_string(i) + ",\"pad\":\"xx\"}"));
    // 18-byte lines under a 32-byte limit: one line per file after the first rotation.
    EXPECT_EQ(Lines(outbox.path()), (std::vector<std::string>{"{\"n\":4,\"pad\":\"xx\"}"}));
    // The rotated path holds record 3 alone, so a later rotation replaces what an earlier one left
    // there.
    EXPECT_EQ(Lines(outbox.rotatedPath()), (std::vector<std::string>{"{\"n\":3,\"pad\":\"xx\"}"}));
}

TEST(OutboxFileTest, RefusesRecordsThatWouldBreakTheLineFormat) {
    test::TempDir dir("outbox");
    engine::OutboxFile outbox(dir.Path() / "outbox.jsonl");
    engine::LogCapture log;
    // Written as it is, this would read back as two records.
    EXPECT_FALSE(outbox.Append("{}\n{\"forged\":true}"));
    EXPECT_TRUE(Lines(outbox.path()).empty());
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(OutboxFileTest, ALinkPlantedInPlaceOfTheOutboxIsNotFollowed) {
    test::TempDir dir("outbox");
    const auto victim = dir.Path() / "victim.txt";
    std::ofstream(victim) << "keep\n";
    std::filesystem::create_symlink(victim, dir.Path() / "outbox.jsonl");
    engine::OutboxFile outbox(dir.Path() / "outbox.jsonl");
    engine::LogCapture log;
    EXPECT_FALSE(outbox.Append("{}"));
    EXPECT_FALSE(outbox.Append("{}"));
    EXPECT_EQ(Lines(victim), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(log.Lines().size(), 1u) << "a lasting failure is reported once";
}

} // namespace
