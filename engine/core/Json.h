#pragma once
// Safe JSON reading for content, saves and preferences: never throws, never recurses deeper than asked.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::json;

struct JsonError {
    std::string message; // one line, without the file name
};

// Deep nesting overflows the stack when a parsed document is later copied or dumped, so the
// depth is checked on the raw text before the parser builds anything.
inline constexpr int kDefaultJsonDepth = 64;

std::optional<Json> ParseJson(std::string_view text, JsonError& error, int maxDepth = kDefaultJsonDepth);

// How much of a text file is believed: a file past either bound is damage or a wrong path (a
// device, a stray dump), and reading on would only fill memory.
struct TextLimits {
    size_t maxBytes;
    size_t maxLineLength; // characters between two line breaks
};

// Content is written one value a line; the largest authored file (the level) is under 64 KiB.
inline constexpr TextLimits kContentFileLimits{8u << 20, 64u << 10};

// Counts the characters of the current line across the chunks of a text; false (with the reason
// in problem) as soon as one line passes the limit.
class LineLengthCheck {
public:
    explicit LineLengthCheck(size_t maxLineLength) : m_max(maxLineLength) {}
    bool Take(std::string_view chunk, std::string& problem);

private:
    size_t m_max;
    size_t m_current = 0;
    size_t m_line = 1;
};

// The reason a text past its size limit is refused: "it is larger than N bytes".
std::string LargerThan(size_t maxBytes);

// Reads a whole file within the limits; nullopt (with the reason in error) when it cannot be
// opened or read, or passes a limit. A file past a limit costs no more memory than the limit.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, JsonError& error,
                                        const TextLimits& limits = kContentFileLimits);

// ReadTextFile followed by ParseJson.
std::optional<Json> LoadJsonFile(const std::filesystem::path& path, JsonError& error,
                                 int maxDepth = kDefaultJsonDepth,
                                 const TextLimits& limits = kContentFileLimits);

} // namespace engine
