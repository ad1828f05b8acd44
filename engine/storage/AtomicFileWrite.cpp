#include "engine/storage/AtomicFileWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace {

std::string Describe(std::string_view action, const std::filesystem::path& path, int error = errno) {
    return std::string(action) + " " + path.string() + ": " + std::generic_category().message(error);
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// A failed fsync may already have dropped the dirty pages, so it is reported, never retried.
bool SyncFolder(const std::filesystem::path& folder, std::string& failure) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        failure = Describe("cannot open folder", folder);
        return false;
    }
    // Some file systems cannot sync a folder at all; their renames are as durable as they get.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced)
        failure = Describe("cannot sync folder", folder);
    ::close(fd);
    return synced;
}

// Each new folder's entry is synced in its parent, or a power cut could lose the folder with the file.
bool CreateFolders(const std::filesystem::path& folder, std::string& failure) {
    std::error_code ignored;
    if (std::filesystem::is_directory(folder, ignored))
        return true;
    const std::filesystem::path parent = FolderOf(folder);
    if (parent != folder && !CreateFolders(parent, failure))
        return false;
    if (::mkdir(folder.c_str(), 0777) != 0) {
        const int error = errno;
        if (error != EEXIST || !std::filesystem::is_directory(folder, ignored)) {
            failure = Describe("cannot create folder", folder, error);
            return false;
        }
    }
    return SyncFolder(parent, failure);
}

bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        contents.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool WriteSynced(const std::filesystem::path& path, std::string_view contents, std::string& failure) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = Describe("cannot create", path);
        return false;
    }
    bool ok = WriteAll(fd, contents);
    if (!ok)
        failure = Describe("cannot write", path);
    else if (!(ok = ::fsync(fd) == 0))
        failure = Describe("cannot sync", path);
    if (::close(fd) != 0 && ok) {
        failure = Describe("cannot close", path);
        ok = false;
    }
    return ok;
}

} // namespace

std::filesystem::path TemporaryFileOf(const std::filesystem::path& file) {
    std::filesystem::path temporary = file;
    return temporary += ".tmp";
}

std::filesystem::path PreviousGenerationOf(const std::filesystem::path& file) {
    std::filesystem::path previous = file;
    return previous += ".prev";
}

bool ReplaceFileDurably(const std::filesystem::path& file, std::string_view contents, std::string& failure) {
    const std::filesystem::path folder = FolderOf(file);
    if (!CreateFolders(folder, failure))
        return false;
    const std::filesystem::path temporary = TemporaryFileOf(file);
    if (!WriteSynced(temporary, contents, failure)) {
        ::unlink(temporary.c_str());
        return false;
    }
    // A missing file is no error: it was never written, or a kill came between the two renames and
    // the previous generation, which is then the newest content, must stay where it is.
    const std::filesystem::path previous = PreviousGenerationOf(file);
    const bool rotated = ::rename(file.c_str(), previous.c_str()) == 0;
    if (!rotated && errno != ENOENT) {
        failure = Describe("cannot keep the previous generation of", file);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        failure = Describe("cannot rename the new content over", file);
        if (rotated)
            ::rename(previous.c_str(), file.c_str());
        ::unlink(temporary.c_str());
        return false;
    }
    return SyncFolder(folder, failure);
}

} // namespace engine
