#pragma once
// A link-time shim over the file calls of the storage code (the test binary is linked with
// --wrap for each of them): a test arms a fault for one call on one file name, and the next calls
// that match fail with the given errno instead of reaching the file system.

#include <string>

namespace file_faults {

enum class Call { Open, Read, Fsync, Rename, Link };

// While alive, calls of `call` whose file name is exactly `name` fail with `error`, at most `times`
// times (every time when negative). For Open the name is the opened one; for Read and Fsync the
// name the descriptor was opened under (a folder's last component for a folder); for Rename the
// new name; for Link the new name.
class ScopedFault {
public:
    ScopedFault(Call call, std::string name, int error, int times = -1);
    ~ScopedFault();
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;

    // How many calls failed so far.
    int Hits() const;
};

// While alive and not released, calls of `call` whose file name is exactly `name` wait (on whatever
// thread makes them) instead of going on: a test holds the storage's writer in the middle of a
// commit. Destroying it releases them.
class ScopedStall {
public:
    ScopedStall(Call call, std::string name);
    ~ScopedStall();
    ScopedStall(const ScopedStall&) = delete;
    ScopedStall& operator=(const ScopedStall&) = delete;

    // Returns once a call is waiting.
    void WaitUntilStalled();
    // Lets every waiting and later call through (still counted).
    void Release();
    // How many matching calls were made so far.
    int Calls() const;
};

} // namespace file_faults
