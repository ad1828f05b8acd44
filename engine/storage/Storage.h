#pragma once
// The stores of the running game, under one data directory: the preference store and the folder of
// per-object save files. Values live in memory and are written behind: Flush writes everything that
// changed as one commit, and the frame loop calls it once at the end of every frame (register a
// StorageFlushSystem at FrameStage::FrameEnd; the host also calls FlushStorage after sending pause
// and quit). A process killed at any instant therefore comes back, preferences and save files
// alike, to the state of the end of one frame.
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

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr std::string_view kCommitJournalName = "commit.journal";
inline constexpr std::string_view kLockFileName = "plumbrook.lock";

class StorageFolder;

class Storage {
public:
    // Takes the directory's lock, finishes an interrupted commit, then reads the preferences.
    // Save files are read when first opened.
    explicit Storage(std::filesystem::path dataDirectory);
    // Writes what is still pending.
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

    // Writes every changed file durably as one commit. True when nothing is left pending; failures
    // are logged once per failing streak and the changes stay pending for the next flush.
    // Allocation-free when nothing changed.
    bool Flush();

private:
    struct PendingWrite {
        DurableJsonFile* file;
        std::string sealed;
        bool* changed;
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

    bool WriteJournal();
    // A stored file that exists but could not be read, and so is not saved over; null when none.
    const DurableJsonFile* UnreadFile() const;

    Opened m_opened;
    bool m_journalOutstanding = false;
    std::shared_ptr<WriteFailureLog> m_failures;
    PreferenceStore m_preferences;
    SaveFileStore m_saves;
    std::vector<PendingWrite> m_pending;
};

// The stores of the installed Storage; until one is installed, those of the default data directory.
Storage& CurrentStorage();
PreferenceStore& Preferences();
SaveFileStore& SaveFiles();
// CurrentStorage().Flush().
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

// Flushes the current storage once per frame; register it at FrameStage::FrameEnd.
class StorageFlushSystem final : public FrameSystem {
public:
    void RunStage(FrameStage stage, Scene& scene) override;
};

} // namespace engine
