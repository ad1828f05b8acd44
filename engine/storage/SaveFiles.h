#pragma once
// Per-object save files: bool and int values under text keys, one file per object, written as a
// whole on Commit. The object is named by a folder prefix and an asset id from authored content,
// which is outside input, so the name is checked before it comes near the file system.

#include "engine/storage/DurableJsonFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace engine {

inline constexpr FileFormat kSaveFileFormat{"plumbrook.save", 1};

// 8-4-4-4-12 hex digits joined by hyphens, 36 characters; either letter case.
bool IsWellFormedGuid(std::string_view text);

class SaveFile {
public:
    // False when the path was refused; such a file reads defaults, ignores Sets and never writes.
    bool IsValid() const { return m_file.has_value(); }

    bool GetBool(std::string_view key, bool defaultValue) const;
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    void SetBool(std::string_view key, bool value);
    void SetInt(std::string_view key, int32_t value);

    // One durable, atomic write of every key; false (and logged) on failure.
    bool Commit();

private:
    friend class SaveFileStore;
    SaveFile() = default;
    explicit SaveFile(DurableJsonFile file);

    std::optional<DurableJsonFile> m_file;
    StoredEntries m_entries;
};

class SaveFileStore {
public:
    explicit SaveFileStore(std::filesystem::path rootDirectory);

    // relativePath is "<prefix>/<guid>", the prefix a letter followed by letters, digits or underscores.
    // It maps to <root>/<prefix>/<guid in lower case>.json, so ids differing only in case share a file
    // on every file system. Any other path is refused with one log line and yields an invalid file.
    SaveFile Open(std::string_view relativePath);

    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::shared_ptr<WriteFailureLog> m_failures;
};

} // namespace engine
