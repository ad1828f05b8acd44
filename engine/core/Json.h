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

// Reads a whole file; nullopt (with the reason in error) when it cannot be opened or read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, JsonError& error);

// ReadTextFile followed by ParseJson.
std::optional<Json> LoadJsonFile(const std::filesystem::path& path, JsonError& error,
                                 int maxDepth = kDefaultJsonDepth);

} // namespace engine
