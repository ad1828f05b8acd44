#include "engine/routines/RoutineScheduler.h"

#include <cmath>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::detail {

RoutineScheduler::RoutineScheduler(const Time& time) : m_time(time) {}

RoutineScheduler::~RoutineScheduler() {
    // By index: the destructors of a routine's locals may start others.
    for (size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i] >= 0)
            Finish(m_order[i]);
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    Routine::Handle root = routine.Release();
    if (!root)
        return {};
    int32_t index;
    if (!m_freeSlots.empty()) {
        index = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        index = static_cast<int32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    if (!m_stepping)
        CompactOrderIfSparse();
    Slot& slot = m_slots[index];
    slot.root = root;
    slot.leaf = root;
    slot.owner = owner;
    slot.kind = WaitKind::None;
    slot.stopRequested = false;
    slot.orderIndex = static_cast<int32_t>(m_order.size());
    m_order.push_back(index);
    ++m_running;
    if (owner) {
        slot.prevOfOwner = -1;
        slot.nextOfOwner = owner->m_firstRoutine;
        if (owner->m_firstRoutine >= 0)
            m_slots[owner->m_firstRoutine].prevOfOwner = index;
        owner->m_firstRoutine = index;
    }
    root.promise().scheduler = this;
    root.promise().slot = index;
    RoutineHandle handle(this, index, slot.generation);
    Resume(index);
    return handle;
}

bool RoutineScheduler::IsRunning(int32_t slot, uint32_t generation) const {
    return slot >= 0 && static_cast<size_t>(slot) < m_slots.size() && m_slots[slot].generation == generation &&
           m_slots[slot].root;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (handle.m_scheduler != this || !IsRunning(handle.m_slot, handle.m_generation))
        return;
    if (m_slots[handle.m_slot].executing)
        m_slots[handle.m_slot].stopRequested = true;
    else
        Finish(handle.m_slot);
}

void RoutineScheduler::StopAllOf(Component& owner) {
    // Finishing runs the destructors of the routine's locals, which may stop or start routines, so
    // the owner's list is read afresh each time. Both branches take the routine off the list.
    for (int32_t index = owner.m_firstRoutine; index >= 0; index = owner.m_firstRoutine) {
        if (m_slots[index].executing) {
            // It ends at its next wait; by then its owner may be gone.
            m_slots[index].stopRequested = true;
            UnlinkOwner(index);
        } else {
            Finish(index);
        }
    }
}

void RoutineScheduler::Suspend(int32_t index, std::coroutine_handle<> leaf, WaitKind kind, double amount,
                               bool (*condition)(void*), void* context, RoutineScheduler* other, int32_t otherSlot,
                               uint32_t otherGeneration) {
    Slot& slot = m_slots[index];
    slot.leaf = leaf;
    slot.kind = kind;
    slot.frame = m_time.frameCount;
    slot.condition = condition;
    slot.context = context;
    slot.otherScheduler = other;
    slot.otherSlot = otherSlot;
    slot.otherGeneration = otherGeneration;
    if (std::isnan(amount))
        amount = 0.0;
    if (kind == WaitKind::GameSeconds)
        slot.deadline = m_time.time + amount;
    else if (kind == WaitKind::RealSeconds)
        slot.deadline = m_time.realtimeSinceStartup + amount;
}

void RoutineScheduler::ReportFailure(int32_t index, std::exception_ptr failure) {
    std::string what = "unknown failure";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Component* owner = m_slots[index].owner;
    std::string where = owner ? " on '" + owner->gameObject().name() + "'" : std::string();
    Log::Error("routine" + where + " stopped: " + what);
    m_slots[index].stopRequested = true;
}

bool RoutineScheduler::IsDue(const Slot& slot) const {
    if (slot.frame >= m_time.frameCount)
        return false;
    switch (slot.kind) {
    case WaitKind::NextFrame:
        return true;
    case WaitKind::GameSeconds:
        return m_time.time >= slot.deadline;
    case WaitKind::RealSeconds:
        return m_time.realtimeSinceStartup >= slot.deadline;
    case WaitKind::Condition:
        return slot.condition(slot.context);
    case WaitKind::OtherRoutine:
        return !slot.otherScheduler || !slot.otherScheduler->IsRunning(slot.otherSlot, slot.otherGeneration);
    case WaitKind::None:
        return false;
    }
    return false;
}

void RoutineScheduler::Step() {
    m_stepping = true;
    const size_t count = m_order.size(); // routines started during this step wait for the next one
    for (size_t i = 0; i < count; ++i) {
        int32_t index = m_order[i];
        if (index < 0)
            continue;
        const Slot& slot = m_slots[index];
        // An owner destroyed this frame has stopped taking part; its routines end with it.
        if (slot.executing || (slot.owner && !slot.owner->IsAlive()))
            continue;
        bool due = false;
        try {
            due = IsDue(slot);
        } catch (...) {
            ReportFailure(index, std::current_exception());
            Finish(index);
            continue;
        }
        if (due)
            Resume(index);
    }
    m_stepping = false;
    CompactOrderIfSparse();
}

void RoutineScheduler::Resume(int32_t index) {
    m_slots[index].kind = WaitKind::None;
    m_slots[index].executing = true;
    std::coroutine_handle<> leaf = m_slots[index].leaf;
    leaf.resume();
    // Resuming may have started routines and grown m_slots, so the slot is looked up again.
    Slot& slot = m_slots[index];
    slot.executing = false;
    if (slot.root.done() || slot.stopRequested || slot.kind == WaitKind::None)
        Finish(index);
}

void RoutineScheduler::Finish(int32_t index) {
    Slot& slot = m_slots[index];
    Routine::Handle root = slot.root;
    if (!root)
        return;
    slot.root = {};
    slot.leaf = {};
    ++slot.generation;
    UnlinkOwner(index);
    m_order[slot.orderIndex] = -1;
    slot.orderIndex = -1;
    ++m_holes;
    --m_running;
    m_freeSlots.push_back(index);
    // Destroying the top frame destroys the nested routines it holds; their destructors may stop
    // other routines, which is why the slot is released first.
    root.destroy();
}

void RoutineScheduler::UnlinkOwner(int32_t index) {
    Slot& slot = m_slots[index];
    if (Component* owner = slot.owner) {
        if (slot.prevOfOwner >= 0)
            m_slots[slot.prevOfOwner].nextOfOwner = slot.nextOfOwner;
        else
            owner->m_firstRoutine = slot.nextOfOwner;
        if (slot.nextOfOwner >= 0)
            m_slots[slot.nextOfOwner].prevOfOwner = slot.prevOfOwner;
    }
    slot.owner = nullptr;
    slot.prevOfOwner = slot.nextOfOwner = -1;
}

void RoutineScheduler::CompactOrderIfSparse() {
    if (m_holes <= 16 || m_holes * 2 <= m_order.size())
        return;
    size_t kept = 0;
    for (int32_t index : m_order) {
        if (index < 0)
            continue;
        m_slots[index].orderIndex = static_cast<int32_t>(kept);
        m_order[kept++] = index;
    }
    m_order.resize(kept);
    m_holes = 0;
}

} // namespace engine::detail
