/*
 * Builds the paths of a test's save files and reads, writes and lists what is on disk without
 * going through the storage code, so a test sees the real bytes. The text helpers open files in
 * binary mode, so line endings stay as they are on each platform.
 */
#pragma once
// File helpers shared by the storage tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace storage_test {

inline constexpr std::string_view kRoomGuid = "3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e";
inline constexpr std::string_view kRoomPath = "ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e";

inline std::filesystem::path RoomFile(const std::filesystem::path& dataDirectory) {
    return dataDirectory / "saves" / "ToiletRoom" / (std::string(kRoomGuid) + ".json");
}

// Appends to its own copy with +=, which adds no separator, unlike /: a.json with .tmp gives
// a.json.tmp.
inline std::filesystem::path WithSuffix(std::filesystem::path path, std::string_view suffix) {
    return path += suffix;
}

inline void WriteText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), std::ssize(text));
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything below the folder, as generic paths relative to it.
inline std::set<std::string> ListTree(const std::filesystem::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        found.insert(entry.path().lexically_relative(folder).generic_string());
    return found;
}

} // namespace storage_test
