#pragma once
// The command line of the game. Every option has one meaning; a bad one is one message naming it,
// and the program exits non-zero.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::optional<double> seconds;                   // time to run before quitting, paused or not
    std::optional<std::filesystem::path> screenshot; // the last frame, as PNG
    std::optional<std::filesystem::path> replay;     // recorded input to play back
    std::optional<std::filesystem::path> record;     // where to record this run's input
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> contentDir;
    bool fresh = false;                   // ignore saved progress for this run (nothing is deleted)
    bool autoplay = false;                // a bot plays headless until every room is bought
    uint64_t autoplaySeed = 1;            // the game's random draws in an autoplay run
    std::optional<std::string> dumpState; // a file, or "-" for standard output
    int width = 1280;
    int height = 720;
    bool help = false;
    bool version = false;
};

struct OptionError {
    std::string message;
};

// argv[0] is the program name. Accepts "--name value" and "--name=value".
std::variant<Options, OptionError> ParseOptions(const std::vector<std::string>& arguments);

std::string UsageText();
std::string VersionText();

} // namespace app
