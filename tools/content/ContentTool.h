#pragma once
// The authoring side of content: loads a content folder the way the game does, reports every
// problem as one line, runs the components' authoring checks and writes what they changed back
// into the files.

#include <filesystem>
#include <string>

namespace content_tool {

struct Options {
    std::filesystem::path contentDirectory;
    bool write = true; // false: report what would change, touch nothing
};

// Returns the number of problems found (0 means the content is sound).
int Validate(const Options& options);

enum class IdAction { Regenerate, GenerateNew };
// Gives the saveable component on the object with this id a fresh asset id and writes it back.
int ChangeAssetId(const Options& options, const std::string& objectId, IdAction action);

} // namespace content_tool
