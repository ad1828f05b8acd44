/*
 * Appends newline-terminated records to a size-limited file and reports success only once the data
 * is synced. Append opens the file anew for each record, after RotateIfFull has had the chance to
 * move a full one away, so the record lands in whichever file now has the name. If writing or
 * syncing fails, it tries to cut the file back to its earlier size.
 */
#include "engine/services/OutboxFile.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Closes the descriptor on every way out of a scope. It may hold a negative value from a failed
// open, and it cannot be copied, since two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A single write may take only part of the data, so the loop goes on from where it stopped. A
// result of 0 counts as failure, or the loop could spin without progress.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& file) {
    // A bare file name has an empty parent path, which stands for the current folder.
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace

OutboxFile::OutboxFile(std::filesystem::path path, uint64_t maxBytes)
    : m_path(std::move(path)), m_maxBytes(maxBytes) {}

std::filesystem::path OutboxFile::rotatedPath() const {
    std::filesystem::path rotated = m_path;
    rotated += ".1";
    return rotated;
}

bool OutboxFile::RotateIfFull(uint64_t incoming) {
    struct stat info {};
    if (::lstat(m_path.c_str(), &info) != 0)
        return true; // no file yet
    // With a limit of 1000 and 900 bytes in the file, a record of 100 still fits and one of 101
    // rotates. An empty file is not rotated, so a record larger than the limit is still written.
    if (static_cast<uint64_t>(info.st_size) + incoming <= m_maxBytes || info.st_size == 0)
        return true;
    if (::rename(m_path.c_str(), rotatedPath().c_str()) != 0)
        return false;
    SyncFolder(m_path);
    return true;
}

bool OutboxFile::Append(std::string_view line) {
    if (line.find('\n') != std::string_view::npos) {
        Log::Error(m_path.string() + ": refused a record that spans lines");
        return false;
    }
    std::string record(line);
    record += '\n';

    auto fail = [this](std::string_view what) {
        // Logs the first of a run of failures only; the flag is cleared by the next successful
        // append.
        if (!m_reportedFailure)
            Log::Error(m_path.string() + ": " + std::string(what) + ": " + std::strerror(errno) +
                       "; records are dropped until it works again");
        m_reportedFailure = true;
        return false;
    };

    // An error here is not reported by itself, because a folder that is still absent makes the
    // open below fail.
    std::error_code ignored;
    std::filesystem::create_directories(m_path.parent_path(), ignored);
    if (!RotateIfFull(record.size()))
        return fail("cannot rotate the full outbox");

    // O_NOFOLLOW: a link planted in place of the outbox must not redirect the writes.
    FileDescriptor fd(::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return fail("cannot open the outbox");
    // The size before the write is both the length to cut back to and the sign of a new file.
    struct stat before {};
    if (::fstat(fd.get(), &before) != 0)
        return fail("cannot read the outbox's size");
    if (!WriteAll(fd.get(), record.data(), record.size()) || ::fsync(fd.get()) != 0) {
        // Cut a partial line off again, so a reader never sees half a record.
        if (::ftruncate(fd.get(), before.st_size) == 0)
            ::fsync(fd.get());
        return fail("cannot append to the outbox");
    }
    if (before.st_size == 0)
        SyncFolder(m_path); // a new file is only durable once its folder entry is
    m_reportedFailure = false;
    return true;
}

} // namespace engine
