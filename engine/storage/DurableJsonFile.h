#pragma once
// One storage file on disk: sealed, written atomically and durably, read back with a fallback to
// the previous generation. Both the preference store and the save files go through this.

#include "engine/storage/SealedDocument.h"
#include "engine/storage/StoredValue.h"
#include "engine/storage/WriteFailureLog.h"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class DurableJsonFile {
public:
    // The file `name` in the folder `folder` (relative, may be empty) under the data directory `root`.
    DurableJsonFile(std::filesystem::path root, std::filesystem::path folder, std::string name,
                    FileFormat format, std::shared_ptr<WriteFailureLog> failures);

    // The newest generation that loads; empty when there is none. Only content found damaged is
    // renamed aside (and reported in one log line). A file that exists but cannot be read is
    // reported, left alone and never written over in this run; a fresh install logs nothing.
    StoredEntries Load();

    // False once the newest content could not be read, so a save would destroy it unseen.
    bool IsWritable() const { return m_writable; }

    std::string Seal(const StoredEntries& entries) const;

    // Replaces the whole file with sealed text; on failure the old content stays and `failure` says
    // why. `journal` names the commit journal in place that holds the same text, if any (see
    // ReplaceFileDurably). Logs nothing and changes nothing in this object, so the storage's writer
    // thread calls it while the frames go on.
    bool Write(std::string_view sealed, std::string& failure, std::string_view journal = {}) const;
    // Tells the log of failing writes how a write ended: a failure is logged once per failing streak.
    void ReportWrite(bool written, std::string_view failure);

    // Whether the newest generation on disk holds exactly this text.
    bool Holds(std::string_view sealed) const;

    std::filesystem::path File() const { return m_root / m_folder / m_name; }
    std::filesystem::path RelativePath() const { return m_folder / m_name; }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_folder;
    std::string m_name;
    FileFormat m_format;
    std::shared_ptr<WriteFailureLog> m_failures;
    bool m_writable = true;
};

} // namespace engine
