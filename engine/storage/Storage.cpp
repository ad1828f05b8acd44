/*
 * Gathers changed preferences and save files into commits and writes them, normally on a
 * background thread. Opening takes a lock on the data directory and finishes a commit left in the
 * journal before the stores load. After that, changes travel from CollectChanges to HandOver, then
 * through m_queued to RunWriter and Commit, and their outcomes come back through m_outcomes to
 * ReportOutcomes. The calling thread alone touches live entries, changed flags and the failure
 * logs; the writer gets sealed text, and m_mutex guards what passes between them. A commit of
 * several files goes through a journal, so a crash cannot leave it half done for good.
 */
#include "engine/storage/Storage.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFileWrite.h"
#include "engine/storage/DataDirectory.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace engine {
namespace {

constexpr FileFormat kCommitJournalFormat{"plumbrook.commit", 1};

// A journal names files of this directory only: plain names, no way up or out.
bool IsStoredFilePath(const std::filesystem::path& relative) {
    // "saves/door/x.json" has three parts and passes; a fourth part, "..", an absolute path or a
    // trailing slash, which yields an empty last part, is refused.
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

// Returns a reference to the pointer, so callers can install a storage through it as well as read
// it.
Storage*& Installed() {
    static Storage* installed = nullptr;
    return installed;
}

// Used only when nothing was installed: the stores of the default data directory.
Storage& Fallback() {
    // Built at the first call, so the default directory is not opened while an installed storage
    // answers.
    static Storage fallback(ResolveDataDirectory(std::nullopt));
    return fallback;
}

} // namespace

// The order matters: the journal is replayed under the lock, since another running game could be
// in the middle of writing that very journal. Each failure leaves writable false with a reason,
// and loading still goes on.
Storage::Opened::Opened(std::filesystem::path dataDirectory) : directory(std::move(dataDirectory)) {
    std::string failure;
    std::optional<StorageFolder> root = StorageFolder::Open(directory, {}, true, failure);
    if (!root) {
        Log::Error("data directory " + failure + "; nothing is saved in this run");
        writable = false;
        notWritable = "the data folder " + directory.string() + " cannot be used";
        return;
    }
    // O_NOFOLLOW makes a link at the lock's name fail to open, and O_CLOEXEC keeps a program
    // started from the game from inheriting the lock.
    lock = ::openat(root->Descriptor(), std::string(kLockFileName).c_str(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        // errno is copied first because the calls below may overwrite it. EWOULDBLOCK is how a
        // non-blocking flock says that someone else holds the lock.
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
    // Closing the descriptor also gives up the flock, so it has to stay open for as long as this
    // storage may write.
    if (lock >= 0)
        ::close(lock);
}

// Brings the files to the state the journal describes. Replaying is repeatable: if it stops
// halfway, the journal stays and the next start skips the files that already match.
void Storage::Opened::FinishInterruptedCommit(const StorageFolder& root) {
    const std::string journal = (directory / kCommitJournalName).string();
    const FileRead read = ReadStoredFile(root, kCommitJournalName);
    if (read.status == ReadStatus::Missing)
        return;
    // Leaves the journal in place and turns saving off, so no commit of this run can replace it or
    // write files it would later overwrite.
    auto refuse = [&](const std::string& problem) {
        Log::Error(journal + " " + problem +
                   "; nothing is saved in this run, so the next start can try again");
        writable = false;
        notWritable = "the last save in " + directory.string() + " could not be finished";
    };
    // A read that failed for now may work at the next start, so the journal is not renamed aside
    // as damaged.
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
    // If the process died after replacing the first of two files, the first matches its text and
    // is skipped, and the second is written now.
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
    // A finished journal must not stay while this run saves: if it holds 5 for a value and the run
    // saves 9, the next start would put the 5 back.
    if (!RemoveFileDurably(root, kCommitJournalName, failure))
        return refuse("was finished but " + failure);
    Log::Info(journal + ": finished the commit that was interrupted");
}

// The stores take their directory from m_opened and load from it, so it must be constructed first;
// by then an interrupted commit is finished and they read its result.
Storage::Storage(std::filesystem::path dataDirectory, StorageWrites writes)
    : m_opened(std::move(dataDirectory)), m_failures(std::make_shared<WriteFailureLog>()),
      m_preferences(m_opened.directory), m_saves(m_opened.directory, *this), m_writes(writes) {}

// Flushes while the writer still runs, then stops it. Handles to save files can outlive the
// storage, so their owner pointer is cleared last.
Storage::~Storage() {
    Flush();
    if (m_writer.joinable()) {
        {
            // Set under the mutex so the writer cannot miss it between testing its condition and
            // going to sleep.
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_workArrived.notify_one();
        m_writer.join();
    }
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

// A problem with the whole directory goes before one with a single file, since it stops all
// saving.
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

// The result comes from the second wait, so an earlier failure that succeeds on this retry does
// not make it false. A change that may not be written does.
bool Storage::Flush() {
    // What failed behind is written again in this commit.
    WaitForWrites();
    const bool writable = CollectChanges();
    HandOver();
    return WaitForWrites() && writable;
}

void Storage::FlushBehind() {
    // The atomic flag spares a frame with nothing to report the mutex. Reporting comes before
    // collecting, so a write that failed is marked changed again and retried in this same frame.
    if (m_outcomesWaiting.load(std::memory_order_acquire))
        ReportOutcomes();
    CollectChanges();
    HandOver();
}

bool Storage::WaitForWrites() {
    if (m_writer.joinable()) {
        std::unique_lock lock(m_mutex);
        // An empty queue is not enough: the writer swaps it out before it commits, and m_writing
        // covers that time.
        m_workDone.wait(lock, [this] { return !m_writing && m_queued.empty(); });
    }
    return ReportOutcomes();
}

bool Storage::CollectChanges() {
    // Sources run before anything is collected, because the values they set may mark their file as
    // changed.
    for (auto& [path, document] : m_saves.m_documents)
        if (document->source) {
            SaveFile file(document);
            document->source(file);
        }
    bool blocked = false;
    auto collect = [this, &blocked](DurableJsonFile& file, const StoredEntries& entries, bool& changed) {
        if (!changed)
            return;
        if (!m_opened.writable || !file.IsWritable()) {
            // The changed flag stays up, so later flushes keep returning false instead of
            // forgetting the unsaved change.
            blocked = true;
            return;
        }
        // Sealing here gives the writer a fixed text while the game goes on changing the entries.
        // The flag is lowered at once, so a change made during the write raises it again and is
        // not lost; a failed write raises it through the stored pointer.
        m_pending.push_back({&file, file.Seal(entries), &changed});
        changed = false;
    };
    collect(m_preferences.m_file, m_preferences.m_entries, m_preferences.m_changed);
    for (auto& [path, document] : m_saves.m_documents)
        collect(document->file, document->entries, document->changed);
    return !blocked;
}

void Storage::HandOver() {
    if (m_pending.empty())
        return;
    if (m_writes == StorageWrites::OnCallingThread) {
        // No writer thread is started in this mode, so m_outcomes needs no lock here. Commit also
        // empties m_pending.
        Commit(m_pending, m_outcomes);
        m_outcomesWaiting.store(true, std::memory_order_release);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        // Frames handed over while the writer is busy make one commit, holding the newest text of
        // each file: the state of the end of the last of them.
        for (PendingWrite& write : m_pending) {
            // With A1 and B1 queued, handing over A2 and C1 leaves A2, B1 and C1: one entry per
            // file, the older text of A dropped unwritten.
            auto same = std::find_if(m_queued.begin(), m_queued.end(),
                                     [&](const PendingWrite& queued) { return queued.file == write.file; });
            if (same != m_queued.end())
                same->sealed = std::move(write.sealed);
            else
                m_queued.push_back(std::move(write));
        }
    }
    m_pending.clear();
    // Started with the first commit: a storage that only reads never has a thread (nor does a
    // process that forks before it saves anything).
    if (!m_writer.joinable())
        m_writer = std::thread([this] { RunWriter(); });
    else
        m_workArrived.notify_one();
}

bool Storage::ReportOutcomes() {
    {
        const std::lock_guard lock(m_mutex);
        // The swap keeps the lock short: flags and logs are handled afterwards, while the writer
        // may already add new outcomes. m_reporting must be empty here, or old outcomes would go
        // back into m_outcomes.
        m_reporting.swap(m_outcomes);
        m_outcomesWaiting.store(false, std::memory_order_relaxed);
    }
    bool written = true;
    for (WriteOutcome& outcome : m_reporting) {
        written = written && outcome.written;
        // Marks the file for the next collection, which is the whole retry mechanism.
        if (!outcome.written && outcome.changed)
            *outcome.changed = true;
        if (outcome.written || !outcome.failure.empty()) {
            if (outcome.file)
                outcome.file->ReportWrite(outcome.written, outcome.failure);
            else if (outcome.written)
                m_failures->Succeeded(m_opened.directory / kCommitJournalName);
            else
                m_failures->Failed(m_opened.directory / kCommitJournalName, outcome.failure);
        }
    }
    m_reporting.clear();
    return written;
}

void Storage::RunWriter() {
    std::vector<WriteOutcome> outcomes;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workArrived.wait(lock, [this] { return m_stopping || !m_queued.empty(); });
        // Tests the queue and not m_stopping, so work queued before the stop is still committed.
        if (m_queued.empty())
            return;
        // Commit empties m_committing, so the next swap gives the queue an empty vector again.
        m_committing.swap(m_queued);
        m_writing = true;
        // The disk is slow; without the lock, frames can queue more work in the meantime.
        lock.unlock();
        Commit(m_committing, outcomes);
        lock.lock();
        // Appended, since outcomes of an earlier commit may not have been reported yet. They go in
        // under the same lock that clears m_writing, so a waiter that wakes finds them.
        for (WriteOutcome& outcome : outcomes)
            m_outcomes.push_back(std::move(outcome));
        outcomes.clear();
        m_writing = false;
        m_outcomesWaiting.store(true, std::memory_order_release);
        m_workDone.notify_all();
    }
}

void Storage::Commit(std::vector<PendingWrite>& writes, std::vector<WriteOutcome>& outcomes) {
    // One file is replaced atomically by itself and needs no journal. Two files do, and so does
    // one file while an older journal may be in place, or the next start could put that journal's
    // older text over it.
    const bool journaled = writes.size() > 1 || m_journalOutstanding;
    std::string failure;
    const bool journalWritten = !journaled || WriteJournal(writes, failure);
    if (journaled)
        outcomes.push_back(
            {nullptr, nullptr, journalWritten,
             journalWritten ? std::string() : failure + "; no file of this commit was written"});
    bool written = journalWritten;
    // Goes on after a file fails: the others are still written, and the journal can finish the
    // failed one at the next start.
    for (PendingWrite& pending : writes) {
        failure.clear();
        const bool fileWritten =
            journalWritten &&
            pending.file->Write(pending.sealed, failure, journaled ? kCommitJournalName : std::string_view());
        // A file the failed journal kept from being written is not a failure of its own.
        outcomes.push_back(
            {pending.file, pending.changed, fileWritten, journalWritten ? failure : std::string()});
        written = written && fileWritten;
    }
    // The journal may go only when each file of the commit is on disk; before that it is the one
    // complete copy.
    if (written && journaled) {
        failure.clear();
        std::optional<StorageFolder> root = StorageFolder::Open(m_opened.directory, {}, false, failure);
        if (root && RemoveFileDurably(*root, kCommitJournalName, failure))
            m_journalOutstanding = false;
        else
            outcomes.push_back({nullptr, nullptr, false, failure});
    }
    writes.clear();
}

// Stores the full sealed text under each file's relative path, with forward slashes, which
// FinishInterruptedCommit splits again at the next start.
bool Storage::WriteJournal(const std::vector<PendingWrite>& writes, std::string& failure) {
    Json entries = Json::object();
    for (const PendingWrite& pending : writes)
        entries[pending.file->RelativePath().generic_string()] = pending.sealed;
    // A journal that may be in place, even after a failed write, could be finished at the next
    // start; until it is removed, every commit goes through a journal that replaces it.
    m_journalOutstanding = true;
    std::optional<StorageFolder> root = StorageFolder::Open(m_opened.directory, {}, true, failure);
    return root && ReplaceFileDurably(*root, kCommitJournalName, SealDocument(kCommitJournalFormat, entries),
                                      Generations::ReplaceOnly, failure);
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

// Passes no ownership either way: the caller keeps the old storage to restore it, and null brings
// the fallback back.
Storage* ExchangeStorage(Storage* storage) {
    return std::exchange(Installed(), storage);
}

ScopedStorage::ScopedStorage(const std::filesystem::path& dataDirectory)
    : m_storage(std::make_unique<Storage>(dataDirectory)), m_previous(Installed()) {
    Installed() = m_storage.get();
}

// Runs before the members are destroyed, so the previous storage is already installed when this
// one makes its last flush. Nested scopes must end in reverse order.
ScopedStorage::~ScopedStorage() {
    Installed() = m_previous;
}

// Does not wait for the writer thread, so a slow disk does not hold up the frame.
void StorageFlushSystem::RunStage(FrameStage, Scene&) {
    CurrentStorage().FlushBehind();
}

} // namespace engine
