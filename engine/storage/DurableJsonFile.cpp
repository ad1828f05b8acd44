/*
 * Loads one sealed file with a fallback to its previous generation, and replaces it durably. Load
 * sorts what it finds on disk into four states and decides from them what to return, what to
 * rename aside and whether the file may be written at all in this run. That last decision stays in
 * m_writable, which Write checks before it touches the disk, so Load has to run before the first
 * Write. Write returns its reason instead of logging it, and ReportWrite passes the outcome to the
 * failure log later.
 */
#include "engine/storage/DurableJsonFile.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFileWrite.h"

#include <optional>
#include <system_error>

namespace engine {
namespace {

// Damaged content was seen and is bad, so it may be renamed aside; Unreadable content may still be
// sound, so it must stay where it is.
enum class State { Missing, Loaded, Damaged, Unreadable };

struct Generation {
    State state = State::Missing;
    StoredEntries entries;
    std::string problem;
};

// Reads, unseals and decodes one generation without logging or renaming; Load does both once it
// knows the state of the two generations.
Generation ReadGeneration(const StorageFolder& folder, std::string_view name, const FileFormat& format) {
    FileRead read = ReadStoredFile(folder, name);
    Generation generation;
    generation.problem = std::move(read.problem);
    switch (read.status) {
    case ReadStatus::Missing:
        return generation;
    case ReadStatus::Failed:
        generation.state = State::Unreadable;
        return generation;
    case ReadStatus::NotAFile:
        generation.state = State::Damaged;
        return generation;
    case ReadStatus::Read:
        break;
    }
    // Damaged is assumed until both the envelope and the entries decode, so a failure at either
    // step needs no branch of its own and leaves its reason in problem.
    generation.state = State::Damaged;
    if (std::optional<Json> entries = UnsealDocument(read.text, format, generation.problem))
        if (std::optional<StoredEntries> decoded = DecodeEntries(*entries, generation.problem)) {
            generation.state = State::Loaded;
            generation.entries = std::move(*decoded);
        }
    return generation;
}

// The phrase for the log line telling where the damaged generation went.
std::string PutAside(const StorageFolder& folder, std::string_view name) {
    std::string failure;
    if (std::optional<std::string> copy = KeepAside(folder, name, failure))
        return "kept it as " + (folder.Path() / *copy).string();
    return "could not rename it aside (" + failure + ")";
}

} // namespace

DurableJsonFile::DurableJsonFile(std::filesystem::path root, std::filesystem::path folder, std::string name,
                                 FileFormat format, std::shared_ptr<WriteFailureLog> failures)
    : m_root(std::move(root)), m_folder(std::move(folder)), m_name(std::move(name)), m_format(format),
      m_failures(std::move(failures)) {}

StoredEntries DurableJsonFile::Load() {
    const std::string file = File().string();
    std::string failure;
    std::optional<StorageFolder> folder = StorageFolder::Open(m_root, m_folder, false, failure);
    if (!folder) {
        std::error_code error;
        // Nothing at the path means a fresh install: defaults without a log line, and the file
        // stays writable. If something is there but its folder could not be opened, a save might
        // destroy unseen progress, so writing is turned off.
        if (std::filesystem::symlink_status(File(), error).type() == std::filesystem::file_type::not_found)
            return {};
        Log::Error(file + " is not read: " + failure + "; it is not saved over in this run; using defaults");
        m_writable = false;
        return {};
    }

    Generation current = ReadGeneration(*folder, m_name, m_format);
    // The previous generation is not even read when the current one loads, so damage to it goes
    // unnoticed here.
    if (current.state == State::Loaded)
        return std::move(current.entries);

    const std::string previousName = PreviousGenerationNameOf(m_name);
    Generation previous = ReadGeneration(*folder, previousName, m_format);
    const std::string fallback =
        previous.state == State::Loaded ? "loaded its previous generation" : "using defaults";
    switch (current.state) {
    case State::Missing:
        if (previous.state == State::Loaded)
            Log::Info(file + " is missing; " + fallback);
        else if (previous.state == State::Damaged)
            Log::Error(file + " is missing and its previous generation is damaged (" + previous.problem +
                       "); " + PutAside(*folder, previousName) + "; using defaults");
        break;
    case State::Unreadable:
        // Writing stays off even when the previous generation loads, because the newer content on
        // disk may still be sound.
        m_writable = false;
        Log::Error(file + " cannot be read (" + current.problem +
                   "); it is left as it is and not saved over in " + "this run; " + fallback);
        break;
    case State::Damaged: {
        // Building this message also does the rename: PutAside moves the damaged file away and
        // returns the phrase that says where it went.
        const std::string damage =
            file + " is damaged (" + current.problem + "); " + PutAside(*folder, m_name);
        if (previous.state == State::Damaged)
            Log::Error(damage + "; its previous generation is damaged too (" + previous.problem + "); " +
                       PutAside(*folder, previousName) + "; using defaults");
        else
            Log::Error(damage + "; " + fallback);
        break;
    }
    case State::Loaded:
        break;
    }
    if (previous.state == State::Unreadable && current.state != State::Missing)
        Log::Error(file + ": its previous generation cannot be read either (" + previous.problem + ")");
    return previous.state == State::Loaded ? std::move(previous.entries) : StoredEntries{};
}

std::string DurableJsonFile::Seal(const StoredEntries& entries) const {
    return SealDocument(m_format, EncodeEntries(entries));
}

// Opens the folder anew and creates it if missing, so the first save works on a fresh install.
bool DurableJsonFile::Write(std::string_view sealed, std::string& failure, std::string_view journal) const {
    if (!m_writable) {
        failure = "its content could not be read in this run";
        return false;
    }
    std::optional<StorageFolder> folder = StorageFolder::Open(m_root, m_folder, true, failure);
    if (!folder) {
        // ReplaceFileDurably adds this remark to its own failures; here it was never reached, so
        // it is added by hand.
        if (!journal.empty())
            failure += "; " + NextStartFinishes(journal);
        return false;
    }
    return ReplaceFileDurably(*folder, m_name, sealed, Generations::KeepPrevious, failure, journal);
}

void DurableJsonFile::ReportWrite(bool written, std::string_view failure) {
    if (written)
        m_failures->Succeeded(File());
    else
        m_failures->Failed(File(), failure);
}

// Compares the sealed text byte for byte, so equal entries in another layout do not match. A
// missing folder or an unreadable file counts as a mismatch.
bool DurableJsonFile::Holds(std::string_view sealed) const {
    std::string failure;
    std::optional<StorageFolder> folder = StorageFolder::Open(m_root, m_folder, false, failure);
    if (!folder)
        return false;
    const FileRead read = ReadStoredFile(*folder, m_name);
    return read.status == ReadStatus::Read && read.text == sealed;
}

} // namespace engine
