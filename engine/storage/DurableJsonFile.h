#pragma once
// One storage file on disk: sealed, written atomically and durably, read back with a fallback to
// the previous generation. Both the preference store and the save files go through this.

#include "engine/storage/SealedDocument.h"
#include "engine/storage/StoredValue.h"
#include "engine/storage/WriteFailureLog.h"

#include <filesystem>
#include <memory>

namespace engine {

// Where a damaged generation is kept, so later saves never overwrite what someone may want to examine.
std::filesystem::path CorruptCopyOf(const std::filesystem::path& damaged);

class DurableJsonFile {
public:
    DurableJsonFile(std::filesystem::path file, FileFormat format, std::shared_ptr<WriteFailureLog> failures);

    // The newest generation that loads; empty when there is none. A damaged generation is renamed to
    // its corrupt copy and reported in one log line; a fresh install logs nothing.
    StoredEntries Load();

    // Replaces the whole file; on failure the file keeps its content and the reason is logged once
    // per failing streak.
    bool Save(const StoredEntries& entries);

    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_file;
    FileFormat m_format;
    std::shared_ptr<WriteFailureLog> m_failures;
};

} // namespace engine
