/*
 * Reads text files under size and line-length limits and parses JSON under a nesting limit.
 * LoadJsonFile chains the two: the text passes its limits while being read, then its depth is
 * scanned, and only then does the parser see it. Failures come back as an empty optional with the
 * reason in the JsonError, not as a parse exception.
 */
#include "engine/core/Json.h"

#include <fstream>

namespace engine {
namespace {

// Counts open brackets without matching their kinds, which is left to the parser. With maxDepth 2,
// [[1]] passes and [[[1]]] is refused at the third bracket.
bool WithinDepth(std::string_view text, int maxDepth, JsonError& error) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote doesn't end the
            // string and brackets behind it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) {
                error.message = "nesting deeper than " + std::to_string(maxDepth) + " levels";
                return false;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<Json> ParseJson(std::string_view text, JsonError& error, int maxDepth) {
    if (!WithinDepth(text, maxDepth, error))
        return std::nullopt;
    // With exceptions off, bad input yields a discarded value, which must be tested for before
    // use.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        error.message = "not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

// The running length and line number persist between calls, so a line split across chunks is
// measured whole: with a limit of 10, 6 characters ending one chunk and 5 starting the next are
// refused. The newline itself isn't counted.
bool LineLengthCheck::Take(std::string_view chunk, std::string& problem) {
    for (size_t at = 0; at < chunk.size();) {
        const size_t end = chunk.find('\n', at);
        m_current += (end == std::string_view::npos ? chunk.size() : end) - at;
        if (m_current > m_max) {
            problem =
                "line " + std::to_string(m_line) + " is longer than " + std::to_string(m_max) + " characters";
            return false;
        }
        if (end == std::string_view::npos)
            break;
        m_current = 0;
        ++m_line;
        at = end + 1;
    }
    return true;
}

std::string LargerThan(size_t maxBytes) {
    return "it is larger than " + std::to_string(maxBytes) + " bytes";
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, JsonError& error,
                                        const TextLimits& limits) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error.message = "cannot be opened";
        return std::nullopt;
    }
    std::error_code unknown;
    // The error code is tested last because file_size sets it; on failure the size reads as a huge
    // number, which must not count as too large.
    if (std::filesystem::is_regular_file(path, unknown) &&
        std::filesystem::file_size(path, unknown) > limits.maxBytes && !unknown) {
        error.message = LargerThan(limits.maxBytes);
        return std::nullopt;
    }
    // Read in chunks rather than at once: a device or a pipe says nothing of its size up front.
    std::string text;
    LineLengthCheck lines(limits.maxLineLength);
    char chunk[16384];
    while (in) {
        // The last read usually comes up short and sets the fail state, yet its bytes still count:
        // 20000 bytes arrive as 16384 and then 3616.
        in.read(chunk, sizeof chunk);
        const auto got = static_cast<size_t>(in.gcount());
        // Checked before appending, so the text never grows past the limit even if the file does
        // while being read.
        if (text.size() + got > limits.maxBytes) {
            error.message = LargerThan(limits.maxBytes);
            return std::nullopt;
        }
        if (!lines.Take(std::string_view(chunk, got), error.message))
            return std::nullopt;
        text.append(chunk, got);
    }
    // Reaching the end also sets the fail bit, so only bad() tells a real read error apart.
    if (in.bad()) {
        error.message = "cannot be read";
        return std::nullopt;
    }
    return text;
}

std::optional<Json> LoadJsonFile(const std::filesystem::path& path, JsonError& error, int maxDepth,
                                 const TextLimits& limits) {
    std::optional<std::string> text = ReadTextFile(path, error, limits);
    if (!text)
        return std::nullopt;
    return ParseJson(*text, error, maxDepth);
}

} // namespace engine
