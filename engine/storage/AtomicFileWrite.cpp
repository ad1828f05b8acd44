/*
 * Reads, replaces, removes and sets aside files in a folder, syncing so that changes survive a
 * power cut. StorageFolder::Open walks down from a root one part at a time and keeps a descriptor
 * of the last folder, and the other functions name files relative to that descriptor.
 * ReplaceFileDurably writes and syncs a temporary, can give the present content a second name,
 * renames the temporary into place and syncs the folder last. Most functions explain a failure
 * through the `failure` string, while ReadStoredFile puts status and problem into its result.
 */
#include "engine/storage/AtomicFileWrite.h"

#include "engine/core/Json.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace {

// The default argument reads errno at the moment of the call, so call this before anything else
// can change errno, or pass a saved value as the callers that close a descriptor first do.
std::string Describe(std::string_view action, const std::filesystem::path& path, int error = errno) {
    return std::string(action) + " " + path.string() + ": " + std::generic_category().message(error);
}

std::string Describe(std::string_view action, const StorageFolder& folder, std::string_view name,
                     int error = errno) {
    return Describe(action, folder.Path() / name, error);
}

// Some file systems cannot sync a folder at all; their renames are as durable as they get. A
// failed fsync may already have dropped the dirty pages, so it is reported, never retried.
bool SyncDescriptor(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL;
}

bool WriteAll(int fd, std::string_view contents) {
    // A write may take only part of what it is given: if 4096 of 10000 bytes are written, the
    // prefix is dropped and the loop goes on with the other 5904.
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller's message,
            // and the loop ends instead of spinning.
            if (written == 0)
                errno = EIO;
            return false;
        }
        contents.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A stale temporary left by a killed writer is removed first; the new one is created exclusively,
// so a link planted under its name is never followed.
bool WriteSyncedTemporary(const StorageFolder& folder, const std::string& temporary,
                          std::string_view contents, std::string& failure) {
    // Usually there is nothing to remove, so ENOENT is the normal case here.
    if (::unlinkat(folder.Descriptor(), temporary.c_str(), 0) != 0 && errno != ENOENT) {
        failure = Describe("cannot remove the stale", folder, temporary);
        return false;
    }
    const int fd = ::openat(folder.Descriptor(), temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = Describe("cannot create", folder, temporary);
        return false;
    }
    // The content must be on disk before the caller renames the temporary over the real file;
    // otherwise a power cut could leave the real name with missing or partial content.
    bool ok = WriteAll(fd, contents);
    if (!ok)
        failure = Describe("cannot write", folder, temporary);
    else if (!(ok = SyncDescriptor(fd)))
        failure = Describe("cannot sync", folder, temporary);
    // The descriptor is closed even after a failure, but a close error is reported only when
    // nothing failed before it, so the first cause is kept.
    if (::close(fd) != 0 && ok) {
        failure = Describe("cannot close", folder, temporary);
        ok = false;
    }
    return ok;
}

// Ends a failure message by saying which content the file has. With a journal named, the old
// content stays only until the next start replays the commit.
std::string KeepsItsContent(std::string_view name, std::string_view journal) {
    if (!journal.empty())
        return "; " + std::string(name) + " keeps its old content for now, but " + NextStartFinishes(journal);
    return "; " + std::string(name) + " keeps its content";
}

// Gives a file of the folder's content a second name: a hard link, or a copy in the browser, whose
// file system has no links. -1 with errno set when it cannot (ENOENT: there is no such file).
int SecondName(int folder, const std::string& from, const std::string& to) {
#ifdef __EMSCRIPTEN__
    const int in = ::openat(folder, from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    // O_EXCL makes the copy fail when the name is taken, just as linkat does in the other branch.
    const int out = ::openat(folder, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return -1;
    }
    char chunk[4096];
    ssize_t got = 0;
    bool copied = true;
    while (copied && (got = ::read(in, chunk, sizeof chunk)) > 0)
        copied = ::write(out, chunk, static_cast<size_t>(got)) == got;
    // The loop ends with 0 at the end of the file and with -1 on a read error, and only the first
    // makes a whole copy.
    copied = copied && got == 0;
    // Saved because the closes and the unlink below may overwrite errno, which the caller
    // inspects.
    const int error = errno;
    ::close(in);
    ::close(out);
    if (copied)
        return 0;
    ::unlinkat(folder, to.c_str(), 0);
    errno = error;
    return -1;
#else
    return ::linkat(folder, from.c_str(), folder, to.c_str(), 0);
#endif
}

// Renames a file of the folder to a name that must not exist yet: -1 with errno EEXIST when it does.
int RenameNoReplace(int folder, const std::string& from, const std::string& to) {
#ifdef __EMSCRIPTEN__
    // No renameat2 in the browser build; its page is the store's only writer, so a check suffices.
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW makes a link count as taken even when its target does not exist.
    if (::fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(folder, from.c_str(), folder, to.c_str());
#else
    // The kernel tests for the name and renames in one step, so no other process can create the
    // name in between.
    return ::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE);
#endif
}

} // namespace

// Opens root, then each part of `relative` from the descriptor of the part before, so for "a/b" it
// opens a in root and b in a. With `create`, missing folders are made on the way. Links are
// followed in root itself, while the parts below are opened with O_NOFOLLOW.
std::optional<StorageFolder> StorageFolder::Open(const std::filesystem::path& root,
                                                 const std::filesystem::path& relative, bool create,
                                                 std::string& failure) {
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(root, error);
        if (error) {
            failure = "cannot create folder " + root.string() + ": " + error.message();
            return std::nullopt;
        }
    }
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        failure = Describe("cannot open folder", root);
        return std::nullopt;
    }
    std::filesystem::path path = root;
    for (const std::filesystem::path& part : relative) {
        path /= part;
        // An empty part also comes from a trailing slash, so "a/" is refused while "a" is
        // accepted.
        if (part == ".." || part.empty()) {
            failure = path.string() + " leaves the folder it is under; refused";
            ::close(fd);
            return std::nullopt;
        }
        if (part == ".")
            continue;
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // EEXIST from mkdirat is accepted because another process may have made the folder since
        // the first openat; opening it again decides whether it is usable.
        if (next < 0 && errno == ENOENT && create) {
            // The new folder's entry is synced in its parent, or a power cut could lose it with the file.
            if ((::mkdirat(fd, part.c_str(), 0777) == 0 || errno == EEXIST) && SyncDescriptor(fd))
                next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            else
                failure = Describe("cannot create folder", path);
        }
        // Taken before the close, which may change errno; the messages below depend on it.
        const int error = errno;
        ::close(fd);
        if (next < 0) {
            // Depending on the system, O_NOFOLLOW together with O_DIRECTORY reports a link as
            // either of these errors.
            if (error == ELOOP || error == ENOTDIR)
                failure = path.string() + " is a link or not a folder; refused";
            else if (failure.empty())
                failure = Describe("cannot open folder", path, error);
            return std::nullopt;
        }
        // The parent was closed above, so one descriptor is open at a time, and the last one
        // passes to the returned StorageFolder.
        fd = next;
    }
    return StorageFolder(fd, std::move(path));
}

StorageFolder::StorageFolder(StorageFolder&& other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    // The source gives up the descriptor, or both destructors would close it and the second might
    // hit an unrelated file that had reused the number.
    other.m_fd = -1;
}

StorageFolder& StorageFolder::operator=(StorageFolder&& other) noexcept {
    // Without this test, assigning a folder to itself would close the descriptor it goes on using.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

StorageFolder::~StorageFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The temporary lies beside its file ("a.json" gives "a.json.tmp"), because a rename replaces a
// file in one step only within one file system.
std::string TemporaryNameOf(std::string_view name) {
    return std::string(name) + ".tmp";
}

std::string PreviousGenerationNameOf(std::string_view name) {
    return std::string(name) + ".prev";
}

// Missing means there is no such name, NotAFile that what is there cannot be a stored file (a
// link, a folder, too large, an overlong line), and Failed that the system refused an operation.
// The text is left empty for every status but Read.
FileRead ReadStoredFile(const StorageFolder& folder, std::string_view name) {
    FileRead result;
    const std::string file(name);
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang here before the check
    // for a regular file could reject it.
    const int fd =
        ::openat(folder.Descriptor(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            result.status = ReadStatus::Missing;
        } else if (error == ELOOP) {
            result.status = ReadStatus::NotAFile;
            result.problem = "it is a symbolic link";
        } else {
            result.status = ReadStatus::Failed;
            result.problem = Describe("cannot open", folder, file, error);
        }
        return result;
    }
    struct stat info {};
    // Examines the opened descriptor, not the name, so the checks apply to the very file that is
    // read below even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        result.status = ReadStatus::Failed;
        result.problem = Describe("cannot examine", folder, file);
    } else if (!S_ISREG(info.st_mode)) {
        result.status = ReadStatus::NotAFile;
        result.problem = "it is not a regular file";
    } else if (static_cast<uintmax_t>(info.st_size) > kMaxStoredFileSize) {
        result.status = ReadStatus::NotAFile;
        result.problem = LargerThan(kMaxStoredFileSize);
    } else {
        result.status = ReadStatus::Read;
        // Lives outside the loop because a line may run across two chunks.
        LineLengthCheck lines(kMaxStoredLineLength);
        char chunk[16384];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                result.status = ReadStatus::Failed;
                result.problem = Describe("cannot read", folder, file);
                result.text.clear();
                break;
            }
            if (got == 0)
                break;
            result.text.append(chunk, static_cast<size_t>(got));
            // Checked again while reading, since the file may have grown after fstat reported its
            // size.
            if (result.text.size() > kMaxStoredFileSize) {
                result.status = ReadStatus::NotAFile;
                result.problem = LargerThan(kMaxStoredFileSize);
                result.text.clear();
                break;
            }
            if (!lines.Take(std::string_view(chunk, static_cast<size_t>(got)), result.problem)) {
                result.status = ReadStatus::NotAFile;
                result.problem = "its " + result.problem;
                result.text.clear();
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

std::string NextStartFinishes(std::string_view journal) {
    return "the next start finishes the commit from " + std::string(journal) + " and reads the new content";
}

// False does not always mean the old content is still there: failures up to the rename over `name`
// leave it, while those after it leave the new content in place, and `failure` says which.
// `journal` only affects the wording of the message.
bool ReplaceFileDurably(const StorageFolder& folder, std::string_view name, std::string_view contents,
                        Generations generations, std::string& failure, std::string_view journal) {
    const int dir = folder.Descriptor();
    const std::string file(name);
    const std::string temporary = TemporaryNameOf(name);
    if (!WriteSyncedTemporary(folder, temporary, contents, failure)) {
        ::unlinkat(dir, temporary.c_str(), 0);
        failure += KeepsItsContent(name, journal);
        return false;
    }
    // The current content gets a second name before the new one takes its place, and becomes the
    // previous generation only after that: a failure or a kill at any step leaves both
    // generations on disk. A missing file is no error: it was never written.
    const std::string previous = PreviousGenerationNameOf(name);
    // For "a" the names are a.tmp, a.prev.new and a.prev. The old content of a goes to a.prev.new,
    // a.tmp becomes a, and then a.prev.new becomes a.prev.
    const std::string linkedPrevious = previous + ".new";
    bool linked = false;
    // A second name left by an interrupted run is removed first, because SecondName fails when its
    // target exists.
    if (generations == Generations::KeepPrevious) {
        ::unlinkat(dir, linkedPrevious.c_str(), 0);
        linked = SecondName(dir, file, linkedPrevious) == 0;
        // On ENOENT `linked` stays false, so an existing previous generation is left untouched.
        if (!linked && errno != ENOENT) {
            failure = Describe("cannot keep the previous generation of", folder, file) +
                      KeepsItsContent(name, journal);
            ::unlinkat(dir, temporary.c_str(), 0);
            return false;
        }
    }
    // The rename swaps the content in one step: anyone opening the name gets the whole old file or
    // the whole new one.
    if (::renameat(dir, temporary.c_str(), dir, file.c_str()) != 0) {
        failure =
            Describe("cannot rename the new content over", folder, file) + KeepsItsContent(name, journal);
        ::unlinkat(dir, temporary.c_str(), 0);
        if (linked)
            ::unlinkat(dir, linkedPrevious.c_str(), 0);
        return false;
    }
    // The second name stays on disk if this fails; the next call that keeps the previous
    // generation clears it.
    if (linked && ::renameat(dir, linkedPrevious.c_str(), dir, previous.c_str()) != 0) {
        failure = Describe("cannot keep the previous generation of", folder, file) +
                  "; the new content is in place and the generation before the last is kept instead";
        return false;
    }
    // Both renames changed entries of the same folder, so this one sync covers them.
    if (!SyncDescriptor(dir)) {
        failure = Describe("cannot sync the folder of", folder, file) +
                  "; the new content is in place but may not survive a power cut";
        return false;
    }
    return true;
}

bool RemoveFileDurably(const StorageFolder& folder, std::string_view name, std::string& failure) {
    const std::string file(name);
    if (::unlinkat(folder.Descriptor(), file.c_str(), 0) != 0) {
        // A file that is already gone counts as removed, so repeating the call does no harm.
        if (errno == ENOENT)
            return true;
        failure = Describe("cannot remove", folder, file);
        return false;
    }
    // The removal is a change to the folder, so it is the folder that has to be synced.
    if (!SyncDescriptor(folder.Descriptor())) {
        failure = Describe("cannot sync the folder after removing", folder, file);
        return false;
    }
    return true;
}

// Moves the file to the first free copy name and returns that name: "a.json" becomes
// "a.json.corrupt", the next one "a.json.2.corrupt". On success nothing is left under the original
// name.
std::optional<std::string> KeepAside(const StorageFolder& folder, std::string_view name,
                                     std::string& failure) {
    const std::string file(name);
    auto copyName = [&file](unsigned long n) {
        return n == 1 ? file + ".corrupt" : file + "." + std::to_string(n) + ".corrupt";
    };
    auto taken = [&](unsigned long n) {
        struct stat info {};
        return ::fstatat(folder.Descriptor(), copyName(n).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    };
    // Copies are numbered densely, so the first free number is found by doubling and then halving:
    // a folder full of old copies costs a few dozen look-ups. The rename itself refuses to replace,
    // so no earlier copy is ever lost, whatever else is in the folder.
    unsigned long free = 1;
    if (taken(1)) {
        unsigned long used = 1;
        while (taken(used * 2))
            used *= 2;
        free = used * 2;
        // `used` is a taken number and `free` an untaken one throughout. With copies 1 to 5,
        // doubling stops at used 4 and free 8; then 6 is untaken and 5 is taken, which leaves 6.
        while (free - used > 1) {
            const unsigned long middle = used + (free - used) / 2;
            (taken(middle) ? used : free) = middle;
        }
    }
    for (unsigned long n = free;; ++n) {
        const std::string copy = copyName(n);
        if (RenameNoReplace(folder.Descriptor(), file, copy) == 0) {
            SyncDescriptor(folder.Descriptor());
            return copy;
        }
        // EEXIST means the number was taken after the search or lies beyond a gap in the
        // numbering, so the next one is tried; any other error would not go away with a new name.
        if (errno != EEXIST) {
            failure = Describe("cannot rename aside", folder, file);
            return std::nullopt;
        }
    }
}

} // namespace engine
