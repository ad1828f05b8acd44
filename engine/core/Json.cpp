/*
 * Turns text or a file into JSON, reporting failure as an empty optional with a message in error.
 * A flat scan checks nesting first, so text over the limit never reaches the parser.
 */
#include "engine/core/Json.h"

#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Brackets inside strings do not count: with maxDepth 2, [["[["]] passes, while [[[ fails at the
// third bracket. Balance is left to the parser.
bool WithinDepth(std::string_view text, int maxDepth, JsonError& error) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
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
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        error.message = "not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, JsonError& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error.message = "cannot be opened";
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file is no read error: it gives an empty string, which ParseJson then rejects as
    // not valid JSON.
    if (in.bad()) {
        error.message = "cannot be read";
        return std::nullopt;
    }
    return std::move(buffer).str();
}

std::optional<Json> LoadJsonFile(const std::filesystem::path& path, JsonError& error, int maxDepth) {
    std::optional<std::string> text = ReadTextFile(path, error);
    if (!text)
        return std::nullopt;
    return ParseJson(*text, error, maxDepth);
}

} // namespace engine
