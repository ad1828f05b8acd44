// Text input is read within a size and a line-length limit: a wrong path (a device, a stray dump)
// is refused with one line naming the file and the limit, long before memory runs out.

#include "engine/content/AssetDatabase.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/input/InputRecording.h"
#include "engine/services/RemoteSettings.h"
#include "support/TempDir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Binary mode keeps line ends and sizes exact on every platform. The temporary stream closes at
// the end of the statement, so the text is on disk before a reader opens it, and an existing file
// is replaced.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

TEST(TextLimits, ReadTextFileRefusesFilesPastEitherLimit) {
    test::TempDir dir;
    // 65536 bytes, and 100 characters per line without the newline.
    const engine::TextLimits limits{64u << 10, 100};
    const auto file = dir.Path() / "text";
    struct Case {
        const char* what;
        std::string text;
        const char* problem; // empty when the text is read
    } cases[] = {
        {"at both limits", std::string(100, 'a') + "\n" + std::string((64u << 10) - 101, '\n'), ""},
        {"one byte too many", std::string((64u << 10) + 1, '\n'), "it is larger than 65536 bytes"},
        {"first line too long", std::string(101, 'a'), "line 1 is longer than 100 characters"},
        // The long line ends past the first chunk read.
        {"a later line too long", std::string(16380, '\n') + std::string(101, 'b') + "\n",
         "line 16381 is longer than 100 characters"},
        {"a carriage return counts", "x\r\n" + std::string(100, 'c') + "\r\n", "line 2 is longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(file, c.text);
        engine::JsonError error;
        const std::optional<std::string> read = engine::ReadTextFile(file, error, limits);
        if (*c.problem == '\0') {
            // Stops the test on failure, since the next line dereferences the result.
            ASSERT_TRUE(read) << error.message;
            EXPECT_EQ(*read, c.text);
        } else {
            EXPECT_FALSE(read);
            EXPECT_NE(error.message.find(c.problem), std::string::npos) << error.message;
        }
    }
}

// A regular file is measured before it is read; a device that never ends is cut off by its
// first overlong line.
TEST(TextLimits, AbsurdInputIsRefusedWithoutReadingIt) {
    test::TempDir dir;
    const auto sparse = dir.Path() / "huge.json";
    // The stream creates the empty file that resize_file needs, and the comma expression then
    // yields the path. The size is 2^40 bytes; where the file system supports sparse files it
    // takes up almost no disk space.
    std::filesystem::resize_file((std::ofstream(sparse), sparse), uintmax_t{1} << 40);
    engine::JsonError error;
    EXPECT_FALSE(engine::LoadJsonFile(sparse, error));
    EXPECT_EQ(error.message,
              "it is larger than " + std::to_string(engine::kContentFileLimits.maxBytes) + " bytes");
    // The device yields zero bytes without a newline, so the line limit is what ends the read.
    EXPECT_FALSE(engine::LoadJsonFile("/dev/zero", error));
    EXPECT_EQ(error.message, "line 1 is longer than 65536 characters");
}

TEST(TextLimits, EachReaderSaysWhichFileAndWhichLimit) {
    test::TempDir dir;
    const auto settings = dir.Path() / "remote_settings.json";
    // Valid JSON that does contain "a", so a missing key below shows that the file was refused for
    // its size.
    WriteText(settings,
              "{\"a\": \"" + std::string(60000, 'x') + "\",\n" + std::string(256u << 10, ' ') + "}");
    const auto content = dir.Path() / "content";
    std::filesystem::create_directory(content);
    // 8388609 bytes, one more than the limit in the expected message.
    WriteText(content / "big.json", std::string((8u << 20) + 1, '\n'));
    struct Case {
        const char* what;
        std::function<void()> read;
        std::string expected;
    } cases[] = {
        {"recording", [] { EXPECT_FALSE(engine::InputRecording::Load("/dev/zero")); },
         "/dev/zero: line 1 is longer than 4096 characters; the input recording is not replayed"},
        {"remote settings",
         [&] {
             engine::RemoteSettings& remote = engine::RemoteSettings::Instance();
             // A copy, since the settings object is shared by the whole process and has to get its
             // source back for other tests.
             const std::filesystem::path before = remote.source();
             remote.SetSource(settings);
             remote.RequestUpdate();
             EXPECT_FALSE(remote.HasKey("a"));
             remote.SetSource(before);
         },
         settings.string() + ": it is larger than 262144 bytes; using the defaults"},
        {"content",
         [&] {
             engine::AssetDatabase assets;
             EXPECT_EQ(assets.LoadDirectory(content).errors.size(), 1u);
         },
         "big.json: it is larger than 8388608 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case, so the count covers one reader.
        engine::LogCapture log;
        c.read();
        // Must hold before the next line, which takes the last captured entry.
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_NE(log.Lines().back().text.find(c.expected), std::string::npos) << log.Lines().back().text;
    }
}

} // namespace
