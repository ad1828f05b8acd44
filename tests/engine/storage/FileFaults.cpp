/*
 * Stands between the storage code and the system's file calls, so that a test can make a chosen
 * call fail or hold it midway. The linker sends each wrapped call to its __wrap_ function, which
 * compares the call and file name with what is armed, then returns -1 with errno set or goes on to
 * the __real_ function. Opens record the name behind each descriptor, since read and fsync get
 * only a number. ScopedFault and ScopedStall hold no state themselves: each arms a single
 * process-wide slot and clears it when destroyed.
 */
#include "FileFaults.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

extern "C" {
// The linker's --wrap option binds these names to the system's own functions. C linkage keeps the
// names unmangled, which the match depends on.
int __real_open(const char* path, int flags, ...);
int __real_openat(int dirfd, const char* path, int flags, ...);
ssize_t __real_read(int fd, void* buffer, size_t size);
int __real_fsync(int fd);
int __real_renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath);
int __real_linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags);
}

namespace file_faults {
namespace {

// A negative remaining means no limit, and zero means the fault is used up.
struct Armed {
    bool active = false;
    Call call = Call::Open;
    std::string name;
    int error = 0;
    int remaining = 0;
    int hits = 0;
};

Armed& Current() {
    static Armed armed;
    return armed;
}

// The name each descriptor was opened under, so fd-based calls can be matched.
std::array<std::string, 1024>& Names() {
    // Indexed by descriptor. Numbers from 1024 up are not recorded and read back as an empty name.
    static std::array<std::string, 1024> names;
    return names;
}

// "/tmp/data/" and "/tmp/data" both give "data"; "/" alone gives an empty name. The result points
// into the caller's text, so it must not outlive it.
std::string_view LastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool Fails(Call call, std::string_view name) {
    Armed& armed = Current();
    if (!armed.active || armed.call != call || armed.remaining == 0 || LastComponent(name) != armed.name)
        return false;
    // With times = 1 the first match takes remaining from 1 to 0 and fails, and the second goes
    // through. A negative count is never lowered, so it keeps failing.
    if (armed.remaining > 0)
        --armed.remaining;
    ++armed.hits;
    errno = armed.error;
    return true;
}

std::string_view NameOf(int fd) {
    return fd >= 0 && static_cast<size_t>(fd) < Names().size()
               ? std::string_view(Names()[static_cast<size_t>(fd)])
               : std::string_view();
}

// Passes the descriptor through, so a failed open still returns -1 with its errno untouched.
// Closing clears nothing; the next open that gets the same number overwrites the name.
int Remember(int fd, const char* path) {
    if (fd >= 0 && static_cast<size_t>(fd) < Names().size())
        Names()[static_cast<size_t>(fd)] = LastComponent(path);
    return fd;
}

// Callers pass a mode only with O_CREAT or O_TMPFILE, and reading an absent argument is undefined.
// O_TMPFILE shares a bit with O_DIRECTORY, so all its bits are compared.
mode_t ModeArgument(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
               ? static_cast<mode_t>(va_arg(arguments, int))
               : 0;
}

// The mutex guards every other field. The one condition variable serves both sides: held calls
// wait for released, the test waits for changes in waiting.
struct Stall {
    std::mutex mutex;
    std::condition_variable changed;
    bool active = false;
    bool released = false;
    Call call = Call::Open;
    std::string name;
    int calls = 0;
    int waiting = 0;
};

Stall& CurrentStall() {
    static Stall stall;
    return stall;
}

void WaitIfStalled(Call call, std::string_view name) {
    Stall& stall = CurrentStall();
    std::unique_lock lock(stall.mutex);
    if (!stall.active || stall.call != call || LastComponent(name) != stall.name)
        return;
    // Counted before the released check, so Calls() includes calls that pass straight through.
    ++stall.calls;
    if (stall.released)
        return;
    ++stall.waiting;
    stall.changed.notify_all();
    stall.changed.wait(lock, [&] { return stall.released; });
    // Tells the destructor, which waits for this count to reach zero.
    --stall.waiting;
    stall.changed.notify_all();
}

} // namespace

ScopedStall::ScopedStall(Call call, std::string name) {
    Stall& stall = CurrentStall();
    const std::lock_guard lock(stall.mutex);
    stall.active = true;
    stall.released = false;
    stall.call = call;
    stall.name = std::move(name);
    stall.calls = 0;
}

// Release comes first because held calls would otherwise never leave, and before the lock because
// it takes the same mutex. The stall is disarmed only after the last held call has left, so
// waiting is 0 for the next one.
ScopedStall::~ScopedStall() {
    Release();
    Stall& stall = CurrentStall();
    std::unique_lock lock(stall.mutex);
    stall.changed.wait(lock, [&] { return stall.waiting == 0; });
    stall.active = false;
}

// Call this before Release: released calls no longer raise waiting, so this could block for good.
void ScopedStall::WaitUntilStalled() {
    Stall& stall = CurrentStall();
    std::unique_lock lock(stall.mutex);
    stall.changed.wait(lock, [&] { return stall.waiting > 0; });
}

void ScopedStall::Release() {
    Stall& stall = CurrentStall();
    {
        const std::lock_guard lock(stall.mutex);
        // Set under the mutex so that a call about to sleep cannot miss the change.
        stall.released = true;
    }
    stall.changed.notify_all();
}

int ScopedStall::Calls() const {
    Stall& stall = CurrentStall();
    const std::lock_guard lock(stall.mutex);
    return stall.calls;
}

// Replaces the whole slot, so keep only one fault alive at a time; destroying either of two would
// disarm both.
ScopedFault::ScopedFault(Call call, std::string name, int error, int times) {
    Current() = Armed{true, call, std::move(name), error, times, 0};
}

ScopedFault::~ScopedFault() {
    Current() = Armed{};
}

int ScopedFault::Hits() const {
    return Current().hits;
}

} // namespace file_faults

using file_faults::Call;

extern "C" {

int __wrap_open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = file_faults::ModeArgument(flags, arguments);
    va_end(arguments);
    // Checked before the real call, so a failed open creates no file.
    if (file_faults::Fails(Call::Open, path))
        return -1;
    return file_faults::Remember(__real_open(path, flags, mode), path);
}

int __wrap_openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = file_faults::ModeArgument(flags, arguments);
    va_end(arguments);
    if (file_faults::Fails(Call::Open, path))
        return -1;
    return file_faults::Remember(__real_openat(dirfd, path, flags, mode), path);
}

ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    if (file_faults::Fails(Call::Read, file_faults::NameOf(fd)))
        return -1;
    return __real_read(fd, buffer, size);
}

int __wrap_fsync(int fd) {
    // The stall comes before the fault, so an fsync can be held first and then fail.
    file_faults::WaitIfStalled(Call::Fsync, file_faults::NameOf(fd));
    if (file_faults::Fails(Call::Fsync, file_faults::NameOf(fd)))
        return -1;
    return __real_fsync(fd);
}

int __wrap_renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath) {
    // Matched by the new name, so a fault on "preferences.json" stops the rename that would
    // replace that file and leaves both names as they were.
    if (file_faults::Fails(Call::Rename, newpath))
        return -1;
    return __real_renameat(olddirfd, oldpath, newdirfd, newpath);
}

int __wrap_linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags) {
    if (file_faults::Fails(Call::Link, newpath))
        return -1;
    return __real_linkat(olddirfd, oldpath, newdirfd, newpath, flags);
}
}
