#pragma once
// The stores of the running game, under one data directory: the preference store and the folder of
// per-object save files. Values live in memory and are written behind: at the end of every frame
// (register a StorageFlushSystem at FrameStage::FrameEnd) FlushBehind hands what changed, sealed,
// to the writer thread, which writes it as one commit while the next frames run; Flush writes and
// waits (explicit saves, and the executable after sending pause and quit). A process killed at any
// instant therefore comes back, preferences and save files alike, to the state of the end of one
// frame: frames handed over while the writer is busy are merged, and their commit holds the last.
//
// A commit of more than one file goes through a journal: the new contents are first written as one
// durable file beside the stores, then each file is replaced, then the journal is removed. A start
// that finds a whole journal finishes its commit before anything is read.
//
// A lock file keeps a second instance on the same data directory from writing: it reads, says so in
// one log line, and never saves.

#include "engine/core/FrameSystem.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFiles.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

inline constexpr std::string_view kCommitJournalName = "commit.journal";
inline constexpr std::string_view kLockFileName = "plumbrook.lock";

// Where the disk work of a flush runs. The one place that chooses it for the build: a build without
// threads (the browser's) configures PLUMBROOK_STORAGE_WRITER_THREAD=OFF (engine/CMakeLists.txt) and
// writes on the thread that flushes, with the same files and the same durability.
enum class StorageWrites { OnWriterThread, OnCallingThread };
#ifdef PLUMBROOK_STORAGE_SYNCHRONOUS
inline constexpr StorageWrites kBuildStorageWrites = StorageWrites::OnCallingThread;
#else
inline constexpr StorageWrites kBuildStorageWrites = StorageWrites::OnWriterThread;
#endif

class StorageFolder;

class Storage {
public:
    // Takes the directory's lock, finishes an interrupted commit, then reads the preferences.
    // Save files are read when first opened.
    explicit Storage(std::filesystem::path dataDirectory, StorageWrites writes = kBuildStorageWrites);
    // Writes what is still pending and waits for it.
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    PreferenceStore& Preferences() { return m_preferences; }
    SaveFileStore& SaveFiles() { return m_saves; }
    const std::filesystem::path& Directory() const { return m_opened.directory; }

    // False when another instance holds the directory, or it could not be opened or recovered.
    bool IsWritable() const { return m_opened.writable; }

    // Why some progress of this run is not saved: the directory is unwritable (or in use by
    // another instance), or a stored file that exists could not be read and is left alone.
    struct SavingProblem {
        std::string reason; // one line for the player
        bool otherInstance = false;
    };
    // True while every store can be saved; allocation-free, so the frame loop may ask every frame.
    bool SavesEverything() const;
    std::optional<SavingProblem> savingProblem() const;

    // Writes every changed file durably as one commit, after what was handed over before, and
    // returns once it is on disk. True when nothing is left pending; failures are logged once per
    // failing streak and the changes stay pending for the next flush.
    bool Flush();
    // The end of a frame: hands the changed files, sealed, to the writer and returns at once (on the
    // calling thread: writes them, as Flush). A failed write is reported at a later flush and its
    // file written again. Allocation-free when nothing changed.
    void FlushBehind();
    // Returns once everything handed over is on disk, or failed; false when a write failed since the
    // last flush (logged, and its file written again at the next).
    bool WaitForWrites();

private:
    struct PendingWrite {
        DurableJsonFile* file;
        std::string sealed;
        bool* changed; // cleared when handed over, set again when the write fails
    };
    // How one write of a commit ended, for the frame thread to report; a null file is the journal.
    struct WriteOutcome {
        DurableJsonFile* file;
        bool* changed;
        bool written;
        std::string failure; // empty when a failure was already told (the journal's)
    };

    // The directory as it is before the stores read it: locked, and an interrupted commit finished.
    struct Opened {
        explicit Opened(std::filesystem::path dataDirectory);
        ~Opened();
        Opened(const Opened&) = delete;
        Opened& operator=(const Opened&) = delete;
        void FinishInterruptedCommit(const StorageFolder& root);

        std::filesystem::path directory;
        bool writable = true;
        bool inUse = false;      // by another instance
        std::string notWritable; // why, when not writable
        int lock = -1;
    };

    // Seals every changed file into m_pending; false when a change cannot be written in this run.
    bool CollectChanges();
    // Hands m_pending over (or writes it at once without a writer thread).
    void HandOver();
    // Reports the outcomes that came back; false when a write failed.
    bool ReportOutcomes();
    // The writer's side, on its thread or the calling one: one commit of `writes`, its outcomes
    // appended to `outcomes`.
    void Commit(std::vector<PendingWrite>& writes, std::vector<WriteOutcome>& outcomes);
    bool WriteJournal(const std::vector<PendingWrite>& writes, std::string& failure);
    void RunWriter();
    // A stored file that exists but could not be read, and so is not saved over; null when none.
    const DurableJsonFile* UnreadFile() const;

    Opened m_opened;
    std::shared_ptr<WriteFailureLog> m_failures;
    PreferenceStore m_preferences;
    SaveFileStore m_saves;
    std::vector<PendingWrite> m_pending;
    std::vector<WriteOutcome> m_reporting;
    // Owned by whoever commits (the writer thread, or the caller without one).
    bool m_journalOutstanding = false;
    std::vector<PendingWrite> m_committing;

    // Shared with the writer thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_workArrived;
    std::condition_variable m_workDone;
    std::vector<PendingWrite> m_queued; // the next commit: the newest sealed text of each file
    std::vector<WriteOutcome> m_outcomes;
    bool m_writing = false;
    bool m_stopping = false;
    std::atomic<bool> m_outcomesWaiting{false};
    StorageWrites m_writes;
    std::thread m_writer; // started with the first commit handed over
};

// The stores of the installed Storage; until one is installed, those of the default data directory.
Storage& CurrentStorage();
PreferenceStore& Preferences();
SaveFileStore& SaveFiles();
// Makes storage the installed one and gives back the previous (a host switching to its own).
Storage* ExchangeStorage(Storage* storage);
// CurrentStorage().Flush(): written and on disk when it returns.
bool FlushStorage();

// Installs a Storage on dataDirectory for its lifetime and puts the previous one back afterwards.
class ScopedStorage {
public:
    explicit ScopedStorage(const std::filesystem::path& dataDirectory);
    ~ScopedStorage();
    ScopedStorage(const ScopedStorage&) = delete;
    ScopedStorage& operator=(const ScopedStorage&) = delete;

    Storage& storage() { return *m_storage; }

private:
    std::unique_ptr<Storage> m_storage;
    Storage* m_previous;
};

// Hands the current storage's changes to its writer once per frame; register it at
// FrameStage::FrameEnd.
class StorageFlushSystem final : public FrameSystem {
public:
    void RunStage(FrameStage stage, Scene& scene) override;
};

} // namespace engine
