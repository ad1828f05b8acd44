#pragma once
// Per-object save files: bool and int values under text keys, one file per object. The object is
// named by a folder prefix and an asset id from authored content, which is outside input, so the
// name is checked before it comes near the file system. Values live in memory; the Storage that
// owns the store writes changed files behind, at the end of the frame, with the preferences.

#include "engine/events/Delegate.h"
#include "engine/storage/DurableJsonFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Storage;
class SaveFile;

inline constexpr FileFormat kSaveFileFormat{"plumbrook.save", 1};
inline constexpr size_t kMaxSavePrefixLength = 64;
inline constexpr std::string_view kSavesFolderName = "saves";

// 8-4-4-4-12 hex digits joined by hyphens, 36 characters; either letter case.
bool IsWellFormedGuid(std::string_view text);

namespace detail {
// The in-memory content of one save file, shared by every handle to it and by its store.
struct SaveDocument {
    DurableJsonFile file;
    StoredEntries entries;
    bool changed = false;
    Storage* owner = nullptr;         // cleared when the storage goes, so a stale handle writes nothing
    Delegate<void(SaveFile&)> source; // asked for the current values before every flush
};
} // namespace detail

// A handle to one save file; cheap to copy, and every handle to the same path sees the same values.
class SaveFile {
public:
    SaveFile() = default;

    // False when the path was refused; such a file reads defaults, ignores Sets and never writes.
    bool IsValid() const { return m_document != nullptr; }

    bool GetBool(std::string_view key, bool defaultValue) const;
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    // A change is written at the end of the frame; setting the value a key already holds is no change.
    void SetBool(std::string_view key, bool value);
    void SetInt(std::string_view key, int32_t value);

    // Writes this file now (even unchanged), with every other pending change as one commit; false
    // (and logged) when it did not reach the disk.
    bool Commit();

    // The owner of the values: the storage calls it just before every flush to set what the file
    // must hold, so values changed anywhere in the frame (even after late update) reach the disk
    // in that frame's commit. The owner must stop it before it goes.
    void WriteBehindFrom(Delegate<void(SaveFile&)> source);
    void StopWritingBehind();

private:
    friend class SaveFileStore;
    friend class Storage;
    explicit SaveFile(std::shared_ptr<detail::SaveDocument> document) : m_document(std::move(document)) {}

    std::shared_ptr<detail::SaveDocument> m_document;
};

class SaveFileStore {
public:
    // relativePath is "<prefix>/<guid>", the prefix a letter followed by at most 63 letters, digits
    // or underscores. It maps to <root>/<prefix>/<guid in lower case>.json, so ids differing only in
    // case share a file on every file system (<root> is <data directory>/saves). The file is read at its
    // first Open. Any other path is refused with one log line and yields an invalid file.
    SaveFile Open(std::string_view relativePath);

    const std::filesystem::path& Root() const { return m_root; }

private:
    friend class Storage;
    SaveFileStore(std::filesystem::path dataDirectory, Storage& owner);

    std::filesystem::path m_dataDirectory;
    std::filesystem::path m_root;
    Storage* m_owner;
    std::shared_ptr<WriteFailureLog> m_failures;
    std::map<std::string, std::shared_ptr<detail::SaveDocument>, std::less<>> m_documents;
};

} // namespace engine
