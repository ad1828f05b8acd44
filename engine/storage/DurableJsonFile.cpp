#include "engine/storage/DurableJsonFile.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFileWrite.h"

#include <optional>
#include <system_error>

namespace engine {
namespace {

// One generation on disk: missing, loaded (entries set) or damaged (problem set).
struct Generation {
    bool missing = false;
    std::optional<StoredEntries> entries;
    std::string problem;
};

Generation Damaged(std::string problem) {
    Generation generation;
    generation.problem = std::move(problem);
    return generation;
}

Generation ReadGeneration(const std::filesystem::path& path, const FileFormat& format) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        Generation missing;
        missing.missing = true;
        return missing;
    }
    if (status.type() != std::filesystem::file_type::regular)
        return Damaged(error ? "cannot be examined: " + error.message() : "not a regular file");
    JsonError readError;
    std::optional<std::string> text = ReadTextFile(path, readError);
    if (!text)
        return Damaged(readError.message);
    Generation generation;
    if (std::optional<Json> entries = UnsealDocument(*text, format, generation.problem))
        generation.entries = DecodeEntries(*entries, generation.problem);
    return generation;
}

// The phrase for the log line telling where the damaged generation went.
std::string KeepAside(const std::filesystem::path& damaged) {
    const std::filesystem::path copy = CorruptCopyOf(damaged);
    std::error_code error;
    std::filesystem::rename(damaged, copy, error);
    if (error)
        return "could not rename it aside (" + error.message() + ")";
    return "kept it as " + copy.string();
}

} // namespace

std::filesystem::path CorruptCopyOf(const std::filesystem::path& damaged) {
    auto candidate = [&damaged](int n) {
        std::filesystem::path copy = damaged;
        return copy += n == 1 ? std::string(".corrupt") : "." + std::to_string(n) + ".corrupt";
    };
    // Bounded so a folder full of old copies cannot stall a load; the last one is then reused.
    constexpr int kMaxCopies = 100;
    std::error_code error;
    int n = 1;
    while (n < kMaxCopies && std::filesystem::exists(std::filesystem::symlink_status(candidate(n), error)))
        ++n;
    return candidate(n);
}

DurableJsonFile::DurableJsonFile(std::filesystem::path file, FileFormat format,
                                 std::shared_ptr<WriteFailureLog> failures)
    : m_file(std::move(file)), m_format(format), m_failures(std::move(failures)) {}

StoredEntries DurableJsonFile::Load() {
    Generation current = ReadGeneration(m_file, m_format);
    if (current.entries)
        return std::move(*current.entries);

    const std::filesystem::path previousFile = PreviousGenerationOf(m_file);
    Generation previous = ReadGeneration(previousFile, m_format);
    const std::string name = m_file.string();
    if (current.missing) {
        if (previous.entries)
            Log::Info(name + " is missing; loaded its previous generation");
        else if (!previous.missing)
            Log::Error(name + " is missing and its previous generation is damaged (" + previous.problem +
                       "); " + KeepAside(previousFile) + "; using defaults");
        return previous.entries.value_or(StoredEntries{});
    }

    const std::string damage = name + " is damaged (" + current.problem + "); " + KeepAside(m_file);
    if (previous.entries)
        Log::Error(damage + "; loaded the previous generation");
    else if (previous.missing)
        Log::Error(damage + "; using defaults");
    else
        Log::Error(damage + "; its previous generation is damaged too (" + previous.problem + "); " +
                   KeepAside(previousFile) + "; using defaults");
    return previous.entries.value_or(StoredEntries{});
}

bool DurableJsonFile::Save(const StoredEntries& entries) {
    std::string failure;
    if (!ReplaceFileDurably(m_file, SealDocument(m_format, EncodeEntries(entries)), failure)) {
        m_failures->Failed(m_file, failure);
        return false;
    }
    m_failures->Succeeded(m_file);
    return true;
}

} // namespace engine
