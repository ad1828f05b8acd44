/*
 * Feeds command lines to app::ParseOptions and checks the variant it returns, which holds either
 * the filled Options or an OptionError with one message. The cases cover both spellings of a
 * value, the defaults, refused input and the usage text. No game is started.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

namespace {

std::variant<app::Options, app::OptionError> Parse(std::vector<std::string> arguments) {
    // The parser gets a program name first, so the tests list just what a user would type after
    // it.
    arguments.insert(arguments.begin(), "plumbrook");
    return app::ParseOptions(arguments);
}

TEST(OptionsTest, ReadsEveryOptionInBothSpellings) {
    auto parsed = Parse({"--headless", "--seconds", "2.5", "--screenshot=shot.PNG", "--replay", "in.rec",
                         "--record", "out.rec", "--data-dir", "data", "--content=content", "--fresh",
                         "--width", "640", "--height=480"});
    // The streamed text is evaluated only when the assertion fails, and then the variant does hold
    // the error, so this std::get cannot throw.
    ASSERT_TRUE(std::holds_alternative<app::Options>(parsed)) << std::get<app::OptionError>(parsed).message;
    const app::Options& options = std::get<app::Options>(parsed);
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.fresh);
    EXPECT_EQ(options.seconds, 2.5);
    EXPECT_EQ(options.screenshot, "shot.PNG");
    EXPECT_EQ(options.replay, "in.rec");
    EXPECT_EQ(options.record, "out.rec");
    EXPECT_EQ(options.dataDir, "data");
    EXPECT_EQ(options.contentDir, "content");
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
}

TEST(OptionsTest, DefaultsAreAWindowOfHdSize) {
    const app::Options options = std::get<app::Options>(Parse({}));
    EXPECT_FALSE(options.headless);
    EXPECT_FALSE(options.seconds);
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
}

TEST(OptionsTest, BadOptionsAreOneMessageNamingTheOption) {
    struct Case {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    // The second field is matched as a substring of the message. "3x" begins with a valid number
    // and the standard float parsers accept "nan", so a successful parse alone is not enough to
    // accept a value. The last case is wrong only as a pair: each option is fine by itself.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", "3x"}, "--seconds"},
        {{"--width", "0"}, "--width"},
        {{"--height", "99999"}, "--height"},
        {{"--screenshot", "shot.jpg"}, ".png"},
        {{"--headless=yes"}, "takes no value"},
        {{"--data-dir="}, "--data-dir needs a value"},
        {{"--replay", "a.rec", "--record", "a.rec"}, "same file"},
    };
    for (const Case& c : cases) {
        auto parsed = Parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<app::OptionError>(parsed)) << c.arguments.front();
        EXPECT_NE(std::get<app::OptionError>(parsed).message.find(c.mentions), std::string::npos)
            << std::get<app::OptionError>(parsed).message;
    }
}

TEST(OptionsTest, HelpNamesEveryOption) {
    const std::string usage = app::UsageText();
    for (const char* option : {"--headless", "--seconds", "--screenshot", "--replay", "--record",
                               "--data-dir", "--fresh", "--width", "--height", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
