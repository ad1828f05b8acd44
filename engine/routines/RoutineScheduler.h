#pragma once
// The routines of one scene. Scene-internal: components go through Component::StartRoutine /
// StopRoutine, services through RoutineWaker.
//
// Routine slots (owner, generation, where its wait entry is) live in one process-wide table that is
// never freed, so handles and wakers stay safe to use after their scene is gone. Each scheduler
// keeps one dense list per kind of list wait; an entry is the routine's root frame, which holds the
// wait itself.

#include "engine/routines/Routine.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
struct Time;

namespace detail {

// Wakes every routine parked on it together, at a point of the frame its owner chooses.
class RoutineWakeList {
public:
    void Add(RoutineWaker waker) { m_parked.push_back(waker); }
    // Routines that park here again while being woken wait for the next call.
    void WakeAll();
    // Hands the wakers of routines now run by `adopter` over to its list.
    void MoveAdopted(const RoutineScheduler& adopter, RoutineWakeList& adopterList);

private:
    std::vector<RoutineWaker> m_parked;
    std::vector<RoutineWaker> m_waking; // capacity kept, so waking allocates nothing
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(const RoutineHandle& handle);
    void StopAllOf(Component& owner);
    // Takes over the owner's routines from the scheduler of the scene it left; each keeps its wait.
    void AdoptRoutinesOf(Component& owner, RoutineScheduler& from);
    // Resumes every routine whose list wait is over (see Routine.h for the order). Once per frame,
    // after the updates.
    void Step();
    std::size_t RunningCount() const { return m_running; }
    const Time& time() const { return m_time; }

    // Served by the scene: woken after each fixed step and at the end of each frame.
    RoutineWakeList fixedUpdateWaiters;
    RoutineWakeList endOfFrameWaiters;

    // The routine in `slot` is parked; resumes it now.
    void ResumeParked(int32_t slot);
    // Logs the exception being handled as what stopped the routine in `slot`.
    void ReportFailure(int32_t slot);

private:
    union WaitDetail {
        double deadline;      // timed lists
        Condition* condition; // the condition list
    };
    struct WaitEntries {
        std::vector<RoutinePromise*> roots;
        std::vector<WaitDetail> details;
    };
    // The routines waiting in one list, as their root frames in the order they began waiting (a gap
    // mark once they left), each with its detail beside it. Capacities are kept, so steady play
    // allocates nothing. Entries added in a frame are not due before the next one. Those added while
    // the list is scanned wait apart, so that the scan's pointers stay put, and go behind the list
    // after it. A routine that waits in its list again keeps its entry; the gaps of those that left
    // are closed after a scan once they are half the list.
    struct WaitList {
        WaitEntries listed;
        WaitEntries added;
        uint64_t frame = 0; // listed entries from `boundary` on were added in this frame
        std::size_t boundary = 0;
        std::size_t gaps = 0;
        bool scanning = false;
    };

    template <RoutineState Kind, class IsDue> void Scan(IsDue&& isDue);
    bool ConditionHolds(RoutinePromise& root, Condition& condition);
    // Files the new wait of the routine in `slot`, which just suspended. `listedIn` is the list it
    // waited in, or Parked when it waited in none; true when it waits there again, where it keeps
    // its entry.
    static bool Settle(int32_t slot, RoutineState listedIn);
    WaitDetail HandedOverDetail(RoutineState kind) const;
    void Append(RoutinePromise& root, WaitDetail detail);
    void Unlist(int32_t slot);
    void EndScan(WaitList& list);
    void RequestStop(int32_t slot);
    void Finish(int32_t slot);
    // Takes the routine out of its owner's list, which is linked through the slots.
    static void UnlinkOwner(int32_t slot);

    const Time& m_time;
    HandleOwner m_handles;
    WaitList m_lists[4]; // next frame, game seconds, real seconds, conditions
    std::size_t m_running = 0;
};

} // namespace detail
} // namespace engine
