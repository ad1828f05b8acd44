#include "engine/storage/Storage.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFileWrite.h"
#include "engine/storage/DataDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace {

constexpr FileFormat kCommitJournalFormat{"plumbrook.commit", 1};

// A journal names files of this directory only: plain names, no way up or out.
bool IsStoredFilePath(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute())
        return false;
    int depth = 0;
    for (const std::filesystem::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == "." || name == ".." || ++depth > 3)
            return false;
    }
    return true;
}

Storage*& Installed() {
    static Storage* installed = nullptr;
    return installed;
}

// Used only when nothing was installed: the stores of the default data directory.
Storage& Fallback() {
    static Storage fallback(ResolveDataDirectory(std::nullopt));
    return fallback;
}

} // namespace

Storage::Opened::Opened(std::filesystem::path dataDirectory) : directory(std::move(dataDirectory)) {
    std::string failure;
    std::optional<StorageFolder> root = StorageFolder::Open(directory, {}, true, failure);
    if (!root) {
        Log::Error("data directory " + failure + "; nothing is saved in this run");
        writable = false;
        notWritable = "the data folder " + directory.string() + " cannot be used";
        return;
    }
    lock = ::openat(root->Descriptor(), std::string(kLockFileName).c_str(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        writable = false;
        inUse = error == EWOULDBLOCK;
        if (inUse) {
            Log::Error(directory.string() + " is in use by another running instance of the game; this one " +
                       "reads it but saves nothing");
            notWritable = "another running game is using the data folder " + directory.string();
        } else {
            Log::Error("cannot lock " + (directory / kLockFileName).string() + ": " +
                       std::generic_category().message(error) + "; nothing is saved in this run");
            notWritable = "the data folder " + directory.string() + " cannot be written (" +
                          std::generic_category().message(error) + ")";
        }
        return;
    }
    FinishInterruptedCommit(*root);
}

Storage::Opened::~Opened() {
    if (lock >= 0)
        ::close(lock);
}

void Storage::Opened::FinishInterruptedCommit(const StorageFolder& root) {
    const std::string journal = (directory / kCommitJournalName).string();
    const FileRead read = ReadStoredFile(root, kCommitJournalName);
    if (read.status == ReadStatus::Missing)
        return;
    auto refuse = [&](const std::string& problem) {
        Log::Error(journal + " " + problem +
                   "; nothing is saved in this run, so the next start can try again");
        writable = false;
        notWritable = "the last save in " + directory.string() + " could not be finished";
    };
    if (read.status == ReadStatus::Failed)
        return refuse("cannot be read (" + read.problem + ")");
    std::string problem = read.problem;
    std::optional<Json> entries;
    if (read.status == ReadStatus::Read)
        entries = UnsealDocument(read.text, kCommitJournalFormat, problem);
    if (entries && !entries->is_object()) {
        entries.reset();
        problem = "entries are not an object";
    }
    if (!entries) {
        // The journal is only ever put in place whole, so this is damage; the files themselves
        // still hold the last finished commit.
        std::string failure;
        std::optional<std::string> copy = KeepAside(root, kCommitJournalName, failure);
        Log::Error(journal + " is damaged (" + problem + "); " +
                   (copy ? "kept it as " + (directory / *copy).string()
                         : "could not rename it aside (" + failure + ")"));
        return;
    }
    for (const auto& [path, contents] : entries->items()) {
        const std::filesystem::path relative(path);
        if (!IsStoredFilePath(relative) || !contents.is_string())
            return refuse("names " + QuotedForLog(path) + ", which is not a storage file");
        std::string failure;
        std::optional<StorageFolder> folder =
            StorageFolder::Open(directory, relative.parent_path(), true, failure);
        const std::string name = relative.filename().string();
        const std::string& text = contents.get_ref<const std::string&>();
        if (!folder)
            return refuse("cannot be finished: " + failure);
        // A file the interrupted commit already replaced keeps its previous generation as it is.
        const FileRead current = ReadStoredFile(*folder, name);
        if (current.status == ReadStatus::Read && current.text == text)
            continue;
        if (!ReplaceFileDurably(*folder, name, text, Generations::KeepPrevious, failure))
            return refuse("cannot be finished: " + failure);
    }
    std::string failure;
    if (!RemoveFileDurably(root, kCommitJournalName, failure))
        return refuse("was finished but " + failure);
    Log::Info(journal + ": finished the commit that was interrupted");
}

Storage::Storage(std::filesystem::path dataDirectory)
    : m_opened(std::move(dataDirectory)), m_failures(std::make_shared<WriteFailureLog>()),
      m_preferences(m_opened.directory), m_saves(m_opened.directory, *this) {}

Storage::~Storage() {
    Flush();
    for (auto& [path, document] : m_saves.m_documents)
        document->owner = nullptr;
}

const DurableJsonFile* Storage::UnreadFile() const {
    if (!m_preferences.m_file.IsWritable())
        return &m_preferences.m_file;
    for (const auto& [path, document] : m_saves.m_documents)
        if (!document->file.IsWritable())
            return &document->file;
    return nullptr;
}

bool Storage::SavesEverything() const {
    return m_opened.writable && !UnreadFile();
}

std::optional<Storage::SavingProblem> Storage::savingProblem() const {
    if (!m_opened.writable)
        return SavingProblem{m_opened.notWritable, m_opened.inUse};
    const DurableJsonFile* unread = UnreadFile();
    if (!unread)
        return std::nullopt;
    return SavingProblem{"the saved progress in " + unread->File().string() +
                             " could not be read; it is left as it is and this run does not save over it",
                         false};
}

bool Storage::Flush() {
    for (auto& [path, document] : m_saves.m_documents)
        if (document->source) {
            SaveFile file(document);
            document->source(file);
        }
    bool blocked = false;
    auto collect = [this, &blocked](DurableJsonFile& file, const StoredEntries& entries, bool& changed) {
        if (!changed)
            return;
        if (!m_opened.writable || !file.IsWritable())
            blocked = true;
        else
            m_pending.push_back({&file, file.Seal(entries), &changed});
    };
    collect(m_preferences.m_file, m_preferences.m_entries, m_preferences.m_changed);
    for (auto& [path, document] : m_saves.m_documents)
        collect(document->file, document->entries, document->changed);
    if (m_pending.empty())
        return !blocked;

    const bool journaled = m_pending.size() > 1 || m_journalOutstanding;
    bool written = !journaled || WriteJournal();
    if (written) {
        for (PendingWrite& pending : m_pending)
            if (pending.file->Write(pending.sealed, journaled ? kCommitJournalName : std::string_view()))
                *pending.changed = false;
            else
                written = false;
    }
    if (written && journaled) {
        std::string failure;
        std::optional<StorageFolder> root = StorageFolder::Open(m_opened.directory, {}, false, failure);
        if (root && RemoveFileDurably(*root, kCommitJournalName, failure))
            m_journalOutstanding = false;
        else
            m_failures->Failed(m_opened.directory / kCommitJournalName, failure);
    }
    m_pending.clear();
    return written && !blocked;
}

bool Storage::WriteJournal() {
    Json entries = Json::object();
    for (const PendingWrite& pending : m_pending)
        entries[pending.file->RelativePath().generic_string()] = pending.sealed;
    const std::filesystem::path journal = m_opened.directory / kCommitJournalName;
    // A journal that may be in place, even after a failed write, could be finished at the next
    // start; until it is removed, every commit goes through a journal that replaces it.
    m_journalOutstanding = true;
    std::string failure;
    std::optional<StorageFolder> root = StorageFolder::Open(m_opened.directory, {}, true, failure);
    if (!root || !ReplaceFileDurably(*root, kCommitJournalName, SealDocument(kCommitJournalFormat, entries),
                                     Generations::ReplaceOnly, failure)) {
        m_failures->Failed(journal, failure + "; no file of this commit was written");
        return false;
    }
    m_failures->Succeeded(journal);
    return true;
}

Storage& CurrentStorage() {
    return Installed() ? *Installed() : Fallback();
}

PreferenceStore& Preferences() {
    return CurrentStorage().Preferences();
}

SaveFileStore& SaveFiles() {
    return CurrentStorage().SaveFiles();
}

bool FlushStorage() {
    return CurrentStorage().Flush();
}

ScopedStorage::ScopedStorage(const std::filesystem::path& dataDirectory)
    : m_storage(std::make_unique<Storage>(dataDirectory)), m_previous(Installed()) {
    Installed() = m_storage.get();
}

ScopedStorage::~ScopedStorage() {
    Installed() = m_previous;
}

void StorageFlushSystem::RunStage(FrameStage, Scene&) {
    FlushStorage();
}

} // namespace engine
