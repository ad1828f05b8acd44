/*
 * Turns the command line into an Options value or the first error found, and holds the usage and
 * version texts. ParseOptions walks the arguments once, splits off an inline value, and lets the
 * flag and value helpers fill the matching field, with the small parsers checking numbers and file
 * names. Rules that involve two options are checked after the walk, so the order of the options
 * does not matter to them. A repeated option overwrites its earlier value.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

namespace app {

namespace {

constexpr int kMinSide = 64;
constexpr int kMaxSide = 16384;

std::optional<double> ParseSeconds(std::string_view text) {
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "10s" fails while "1e3" gives 1000. from_chars also
    // reads "inf" and "nan"; isfinite refuses both, and NaN would otherwise pass the comparison
    // with zero.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    return value;
}

std::optional<uint64_t> ParseSeed(std::string_view text) {
    uint64_t seed = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // Zero is a valid seed. An unsigned target makes from_chars refuse "-1", and a number too
    // large for 64 bits comes back as a range error.
    if (problem != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return seed;
}

std::optional<int> ParseSide(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both limits are included: 64 and 16384 pass, 63 does not. A negative number parses as an int
    // and then fails the lower limit.
    if (error != std::errc() || end != text.data() + text.size() || value < kMinSide || value > kMaxSide)
        return std::nullopt;
    return value;
}

bool EndsWithPng(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // "shot.PNG" is accepted too. The cast to unsigned char is needed because tolower is undefined
    // for negative char values other than EOF.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".png";
}

} // namespace

std::variant<Options, OptionError> ParseOptions(const std::vector<std::string>& arguments) {
    Options options;
    // Index 0 is the program's name.
    for (size_t i = 1; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        std::string_view name = argument;
        std::optional<std::string> inlineValue;
        // Only the first equals sign splits, so "--record=a=b" has the value "a=b". Arguments
        // without the two dashes stay whole, so "-h=1" matches no option and is reported as
        // unknown.
        if (auto equals = argument.find('=');
            argument.starts_with("--") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            inlineValue = std::string(argument.substr(equals + 1));
        }

        // Both helpers return an error, or nothing on success. A flag refuses any inline value, so
        // "--headless=no" is an error rather than being read as true.
        auto flag = [&](bool& target) -> std::optional<OptionError> {
            if (inlineValue)
                return OptionError{std::string(name) + " takes no value"};
            target = true;
            return std::nullopt;
        };
        auto value = [&](std::string& out) -> std::optional<OptionError> {
            if (inlineValue) {
                out = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // Advancing i consumes the next argument, so the loop does not read it as an
                // option. It is taken even if it starts with dashes: "--seconds --headless" passes
                // "--headless" to ParseSeconds, which refuses it. The views in name and argument
                // still point at the earlier string, since the vector does not change.
                out = arguments[++i];
            } else {
                return OptionError{std::string(name) + " needs a value"};
            }
            // Catches "--seconds=" as well as an empty separate argument, so the parsers and paths
            // below get at least one character.
            if (out.empty())
                return OptionError{std::string(name) + " needs a value"};
            return std::nullopt;
        };

        std::optional<OptionError> error;
        std::string text;
        if (name == "--headless") {
            error = flag(options.headless);
        } else if (name == "--fresh") {
            error = flag(options.fresh);
        } else if (name == "--autoplay") {
            error = flag(options.autoplay);
        } else if (name == "--autoplay-seed") {
            // The assignment is the test: text is parsed only when value() returned no error, and
            // otherwise that error is kept for the check at the end of the loop.
            if (!(error = value(text))) {
                std::optional<uint64_t> seed = ParseSeed(text);
                if (!seed)
                    error = OptionError{"--autoplay-seed needs a whole number, not \"" + text + "\""};
                else
                    options.autoplaySeed = *seed;
            }
        } else if (name == "--dump-state") {
            if (!(error = value(text)))
                options.dumpState = text;
        } else if (name == "--help" || name == "-h") {
            error = flag(options.help);
        } else if (name == "--version") {
            error = flag(options.version);
        } else if (name == "--seconds") {
            if (!(error = value(text))) {
                // A refused number leaves the field empty, but the error returned below discards
                // the options as a whole.
                options.seconds = ParseSeconds(text);
                if (!options.seconds)
                    error = OptionError{"--seconds needs a positive number of seconds, not \"" + text + "\""};
            }
        } else if (name == "--width" || name == "--height") {
            if (!(error = value(text))) {
                std::optional<int> side = ParseSide(text);
                if (!side)
                    error = OptionError{std::string(name) + " needs a whole number of pixels from " +
                                        std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
                                        ", not \"" + text + "\""};
                else
                    (name == "--width" ? options.width : options.height) = *side;
            }
        } else if (name == "--screenshot") {
            if (!(error = value(text))) {
                if (!EndsWithPng(text))
                    error = OptionError{"--screenshot writes a PNG file; give it a name ending in .png"};
                options.screenshot = std::filesystem::path(text);
            }
        } else if (name == "--replay" || name == "--record" || name == "--data-dir" || name == "--content") {
            if (!(error = value(text))) {
                // The enclosing condition admits just these four names, so the last branch can
                // only be --content.
                std::optional<std::filesystem::path>& target = name == "--replay"     ? options.replay
                                                               : name == "--record"   ? options.record
                                                               : name == "--data-dir" ? options.dataDir
                                                                                      : options.contentDir;
                target = std::filesystem::path(text);
            }
        } else {
            error = OptionError{"unknown option \"" + std::string(argument) + "\" (see --help)"};
        }
        // Stops at the first bad argument, even when --help came earlier; the help flag is only
        // recorded here and does not end the parsing.
        if (error)
            return *error;
    }
    if (options.replay && options.record && *options.replay == *options.record)
        return OptionError{"--replay and --record name the same file"};
    // Session::Start picks the bot as the input source ahead of a recording, so without this check
    // the recording would be loaded and then ignored.
    if (options.autoplay && options.replay)
        return OptionError{"--autoplay plays by itself; it cannot replay a recording too"};
    return options;
}

std::string UsageText() {
    // Some numbers here are typed by hand and must be changed together with the code: 3600 is
    // kAutoplayTimeBound and status 5 is kNotSavedExitCode.
    return "usage: plumbrook [options]\n"
           "\n"
           "Runs the game in a window where there is a display, otherwise headless.\n"
           "\n"
           "  --headless          run without a window, stepping a fixed frame as fast as possible\n"
           "  --seconds N         run N seconds (paused ones too), then quit (saves are written)\n"
           "  --screenshot F.png  write the last frame to F.png\n"
           "  --replay FILE       play back recorded input\n"
           "  --record FILE       record this run's input\n"
           "  --data-dir DIR      keep saves and preferences in DIR\n"
           "  --content DIR       load the game's content from DIR\n"
           "  --fresh             start without saved progress (saved files are left alone)\n"
           "  --autoplay          a bot plays headless until every room is bought (exit 0; 2 past\n"
           "                      --seconds, default 3600 simulated; 3 when the game broke a rule)\n"
           "  --autoplay-seed S   the seed of the game's random draws in an autoplay run\n"
           "  --dump-state FILE   write the game's state as JSON at exit and on SIGUSR1 (- for stdout)\n"
           "  --width N, --height N   window or frame size in pixels (default 1280 x 720)\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "Exits with status 5 when the run could not save its progress (the data folder is in use,\n"
           "cannot be written, or saved progress could not be read); a window also says so on screen.\n";
}

std::string VersionText() {
    return "plumbrook 0.1.0\n";
}

} // namespace app
