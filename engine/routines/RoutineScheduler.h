#pragma once
// The per-scene table of running routines. Scene-internal: components go through
// Component::StartRoutine / StopRoutine.

#include <coroutine>
#include <cstdint>
#include <vector>

#include "engine/routines/Routine.h"

namespace engine {
struct Time;

namespace detail {

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(const RoutineHandle& handle);
    void StopAllOf(Component& owner);
    // Resumes, in start order, every routine whose wait is over. Once per frame, after the updates.
    void Step();

    bool IsRunning(int32_t slot, uint32_t generation) const;
    size_t RunningCount() const { return m_running; }

    void Suspend(int32_t slot, std::coroutine_handle<> leaf, WaitKind kind, double amount, bool (*condition)(void*),
                 void* context, RoutineScheduler* other, int32_t otherSlot, uint32_t otherGeneration);
    void ReportFailure(int32_t slot, std::exception_ptr failure);
    void SetLeaf(int32_t slot, std::coroutine_handle<> leaf) { m_slots[slot].leaf = leaf; }

private:
    struct Slot {
        Routine::Handle root;
        std::coroutine_handle<> leaf;
        Component* owner = nullptr;
        double deadline = 0.0;
        uint64_t frame = 0;
        bool (*condition)(void*) = nullptr;
        void* context = nullptr;
        RoutineScheduler* otherScheduler = nullptr;
        int32_t otherSlot = -1;
        uint32_t otherGeneration = 0;
        uint32_t generation = 0;
        int32_t orderIndex = -1;
        int32_t prevOfOwner = -1;
        int32_t nextOfOwner = -1;
        WaitKind kind = WaitKind::None;
        bool executing = false;
        bool stopRequested = false;
    };

    bool IsDue(const Slot& slot) const;
    void Resume(int32_t index);
    void Finish(int32_t index);
    void UnlinkOwner(int32_t index);
    // Start order keeps a hole per ended routine; close them once they are the majority.
    void CompactOrderIfSparse();

    const Time& m_time;
    std::vector<Slot> m_slots;
    std::vector<int32_t> m_freeSlots;
    std::vector<int32_t> m_order; // running slots in start order; -1 marks a finished one
    size_t m_running = 0;
    size_t m_holes = 0;
    bool m_stepping = false;
};

} // namespace detail
} // namespace engine
