#pragma once
// Replaces a file so that a process killed at any instant leaves either the old or the new content,
// and a power cut after a successful return keeps the new one.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Siblings of a file: the new content is written to the temporary first, and the content it replaces
// is kept as the previous generation.
std::filesystem::path TemporaryFileOf(const std::filesystem::path& file);
std::filesystem::path PreviousGenerationOf(const std::filesystem::path& file);

// Creates missing folders, writes and syncs the temporary, moves the current file to its previous
// generation, renames the temporary into place and syncs the folder. On failure returns false with a
// one-line reason, and the file is as it was unless only the closing folder sync failed.
bool ReplaceFileDurably(const std::filesystem::path& file, std::string_view contents, std::string& failure);

} // namespace engine
