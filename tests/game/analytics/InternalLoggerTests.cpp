/*
 * Checks when a tagged logger writes a line, at which level, and how it is read from JSON. A
 * logger carries its own switch and tag, while the list of enabled tags lives in a settings asset
 * found by resource path in the current asset database. The fixture therefore creates a database,
 * makes it current and puts the asset there before any logger is used, and a log capture collects
 * the output.
 */
#include "analytics/InternalLogger.h"
#include "analytics/InternalLoggerSetting.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using Tessmark::InternalLogger;

InternalLogger Enabled(std::string tag) {
    return InternalLogger{true, std::move(tag)};
}

class InternalLoggerTest : public ::testing::Test {
protected:
    InternalLoggerTest() {
        assets.emplace();
        assets->MakeCurrent();
        settings = &assets->Create<InternalLoggerSetting>("logger_settings",
                                                          std::string(InternalLoggerSetting::kResourcePath));
    }

    // Optional so that a test can destroy the database early; the settings pointer below belongs
    // to it and dangles from then on.
    std::optional<engine::AssetDatabase> assets;
    InternalLoggerSetting* settings = nullptr;
    engine::LogCapture log;
};

// Of five calls two get through. "default" passes without being added to the list, "paths" only
// after it is added, and "Paths" is refused because tags compare by case.
TEST_F(InternalLoggerTest, WritesOnlyWhenSwitchedOnAndTheTagIsEnabled) {
    Enabled("default").Log("default line");
    InternalLogger{false, "default"}.Log("switched off");
    Enabled("paths").Log("paths before");
    // Takes effect on the very next call, so loggers must not keep an earlier answer for a tag.
    settings->EnabledTags.push_back("paths");
    Enabled("paths").Log("paths after");
    Enabled("Paths").Log("other case");

    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "default line");
    EXPECT_EQ(log.Lines()[1].text, "paths after");
}

TEST_F(InternalLoggerTest, EachOperationWritesAtItsLevel) {
    const InternalLogger logger = Enabled("default");
    logger.Log("info");
    logger.LogWarning("warning");
    logger.LogError("error");
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(log.Lines()[1].level, engine::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[2].level, engine::LogLevel::Error);
}

TEST_F(InternalLoggerTest, WithoutTheAssetASwitchedOffLoggerStaysSilentAndAnEnabledOneWarnsOnce) {
    // Makes the logger find the asset once, so what follows also covers an asset that disappears
    // after use.
    Enabled("default").Log("found the asset");
    assets.reset();
    engine::AssetDatabase empty;
    // Drops the line just written, so the checks below count from zero.
    log.Clear();

    InternalLogger{false, "default"}.Log("switched off");
    EXPECT_TRUE(log.Lines().empty()) << "a switched-off logger never looks for the settings";

    // Without settings there is no tag list to consult: both lines are written, and the two calls
    // share a single warning.
    Enabled("default").Log("first");
    Enabled("default").Log("second");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(
        log.Contains("InternalLoggerSetting: no asset at resource path 'Tessmark/InternalLoggerSetting'"));
    EXPECT_TRUE(log.Contains("first"));
    EXPECT_TRUE(log.Contains("second"));
}

TEST_F(InternalLoggerTest, EmbeddedLoggerIsReadFromContent) {
    engine::ReadContext context("path.scene", nullptr);
    InternalLogger logger;
    ASSERT_TRUE(engine::FieldCodec<InternalLogger>::Read(
        engine::Json::parse(R"({"enableLogger": true, "tag": "paths"})"), logger, context));
    // "paths" is not among the enabled tags here, so IsEnabled() reports the logger's own switch
    // and not whether its tag would pass.
    EXPECT_TRUE(logger.IsEnabled());
    EXPECT_EQ(logger.tag, "paths");
}

} // namespace
