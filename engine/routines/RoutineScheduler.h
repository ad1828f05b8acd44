#pragma once
// The per-scene table of running routines. Scene-internal: components go through
// Component::StartRoutine / StopRoutine.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineWaits.h"

namespace engine {
struct Time;

namespace detail {

class RoutineScheduler : public RoutineWaits {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(const RoutineHandle& handle);
    void StopAllOf(Component& owner);
    // Resumes every routine whose wait is over (see Routine.h for the order). Once per frame, after
    // the updates.
    void Step();

    bool IsRunning(int32_t slot, uint32_t generation) const;
    size_t RunningCount() const { return m_running; }

    void ReportFailure(int32_t slot, std::exception_ptr failure);

private:
    // What a routine needs besides its wait: read when it starts, stops or fails.
    struct Slot {
        Routine::Handle root;
        Component* owner = nullptr;
        int32_t prevOfOwner = -1;
        int32_t nextOfOwner = -1;
        uint32_t generation = 0;
        bool stopping = false; // stopped during its first run; ends at its first wait
    };
    enum class Check { Waiting, Due, Gone };

    template <class Wait, class Checker> void Scan(WaitList<Wait>& list, Checker&& check);
    template <class Wait> size_t AfterUnusualResume(WaitList<Wait>& list, size_t index, size_t kept);
    Check CheckCondition(WaitList<ConditionWait>& list, ConditionWait& wait);
    // Running routines end at their next wait; others at once.
    void RequestStop(int32_t slot);
    void Finish(int32_t slot);
    void UnlinkOwner(int32_t slot);

    std::vector<Slot> m_slots;
    std::vector<int32_t> m_freeSlots;
    size_t m_running = 0;
    // Whether the routine a scan is running (its list's offer) was stopped meanwhile. Kept apart
    // from its slot so that the scan touches nothing but the wait list and the routine's frame.
    bool m_currentStopping = false;
};

} // namespace detail
} // namespace engine
