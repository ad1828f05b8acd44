#pragma once
// File operations of the stores, all made relative to folders under the data directory that were
// opened without following symbolic links, so a link planted inside the data directory can never
// send a read or a write outside it. A file is replaced so that a process killed at any instant
// leaves either the old or the new content, and a power cut after a successful return keeps the
// new one.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A folder below the data directory. The root itself is the user's choice and may be a link;
// every folder below it must be a real folder.
class StorageFolder {
public:
    // root/relative, with each missing folder created (and synced into its parent) when create
    // is set. nullopt with a one-line reason when a part is missing, a link or not a folder.
    static std::optional<StorageFolder> Open(const std::filesystem::path& root,
                                             const std::filesystem::path& relative, bool create,
                                             std::string& failure);

    StorageFolder(StorageFolder&& other) noexcept;
    StorageFolder& operator=(StorageFolder&& other) noexcept;
    StorageFolder(const StorageFolder&) = delete;
    StorageFolder& operator=(const StorageFolder&) = delete;
    ~StorageFolder();

    int Descriptor() const { return m_fd; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    StorageFolder(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd = -1;
    std::filesystem::path m_path;
};

// Siblings of a stored file: the new content is written to the temporary first, and the content
// it replaces is kept as the previous generation.
std::string TemporaryNameOf(std::string_view name);
std::string PreviousGenerationNameOf(std::string_view name);

enum class ReadStatus {
    Read,     // text holds the whole file
    Missing,  // no such file
    NotAFile, // a link, a folder or something else stands where the file should be: damage
    Failed,   // the file may be sound but could not be read now (EIO, EMFILE, EACCES, ...)
};

struct FileRead {
    ReadStatus status = ReadStatus::Missing;
    std::string text;
    std::string problem; // one line, for NotAFile and Failed
};

// Stored files are small; anything larger than this is damage, and reading it would stall the game.
inline constexpr size_t kMaxStoredFileSize = 4u << 20;
// Stored documents are written one value a line, so a line holds one value at most.
inline constexpr size_t kMaxStoredLineLength = 1u << 20;

FileRead ReadStoredFile(const StorageFolder& folder, std::string_view name);

enum class Generations { KeepPrevious, ReplaceOnly };

// Writes and syncs the temporary (created exclusively, never through a link), keeps the current
// content as the previous generation when asked, renames the temporary into place and syncs the
// folder. A failure never costs an existing generation. On failure returns false with a one-line
// reason that says what is on disk, and what the next start reads when `journal` names a commit
// journal in place that holds the same contents.
bool ReplaceFileDurably(const StorageFolder& folder, std::string_view name, std::string_view contents,
                        Generations generations, std::string& failure, std::string_view journal = {});

// What the reason of a failed write inside a journaled commit adds: the next start finishes the
// commit, so it reads the new content whatever the file holds now.
std::string NextStartFinishes(std::string_view journal);

// Removes the file and syncs the folder; a missing file counts as removed.
bool RemoveFileDurably(const StorageFolder& folder, std::string_view name, std::string& failure);

// Renames a damaged file aside under a name that no file has yet (never replacing one), so later
// saves never overwrite what someone may want to examine. The new name, or nullopt with a reason.
std::optional<std::string> KeepAside(const StorageFolder& folder, std::string_view name,
                                     std::string& failure);

} // namespace engine
