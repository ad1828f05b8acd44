#include "engine/routines/RoutineScheduler.h"

#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::detail {

RoutineScheduler::RoutineScheduler(const Time& time) : RoutineWaits(time) {}

RoutineScheduler::~RoutineScheduler() {
    // The destructors of a routine's locals may start others, so passes repeat until none is left.
    while (m_running > 0)
        for (size_t i = 0; i < m_slots.size(); ++i)
            Finish(static_cast<int32_t>(i));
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
        m_places.push_back(kNoWaitPlace);
    }
    Slot& slot = m_slots[index];
    slot.root = root;
    slot.owner = owner;
    ++m_running;
    if (owner) {
        slot.prevOfOwner = -1;
        slot.nextOfOwner = owner->m_firstRoutine;
        if (owner->m_firstRoutine >= 0)
            m_slots[owner->m_firstRoutine].prevOfOwner = index;
        owner->m_firstRoutine = index;
    }
    root.promise().waits = this;
    root.promise().slot = index;
    RoutineHandle handle(this, index, slot.generation);
    m_places[index] = kRunningPlace;
    root.resume();
    // Still running means it registered no wait: it ended, failed or suspended on a foreign awaiter.
    if (m_places[index] == kRunningPlace || m_slots[index].stopping)
        Finish(index);
    return handle;
}

bool RoutineScheduler::IsRunning(int32_t slot, uint32_t generation) const {
    return slot >= 0 && static_cast<size_t>(slot) < m_slots.size() && m_slots[slot].root &&
           m_slots[slot].generation == generation;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (handle.m_scheduler == this && IsRunning(handle.m_slot, handle.m_generation))
        RequestStop(handle.m_slot);
}

void RoutineScheduler::RequestStop(int32_t slot) {
    if (m_places[slot] == kRunningPlace)
        m_slots[slot].stopping = true;
    else if (IsOffered(m_places[slot]))
        m_currentStopping = true;
    else
        Finish(slot);
}

void RoutineScheduler::StopAllOf(Component& owner) {
    // Finishing runs the destructors of the routine's locals, which may stop or start routines, so
    // the owner's list is read afresh each time. Either way the routine leaves the list.
    for (int32_t index = owner.m_firstRoutine; index >= 0; index = owner.m_firstRoutine) {
        UnlinkOwner(index); // a running one ends at its next wait; by then its owner may be gone
        RequestStop(index);
    }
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
}

// The hot loop of the frame: per due routine one resume, and nothing else unless the routine did
// something other than wait in this list again.
template <class Wait, class Checker> void RoutineScheduler::Scan(WaitList<Wait>& list, Checker&& check) {
    if (list.empty())
        return; // what enters later in this frame counts as entered before the scan, which is as good
    const size_t scanned = list.BeginScan(m_time.frameCount);
    Wait* const waits = list.data(); // arrivals wait aside, so the entries stay put during the scan
    size_t kept = 0;
    for (size_t i = 0; i < scanned; ++i) {
        const std::coroutine_handle<> leaf = waits[i].leaf;
        if (!leaf)
            continue; // stopped since it began waiting
        const Check state = check(list, waits[i]);
        if (state == Check::Due) {
            list.offer = &waits[i];
            leaf.resume();
            if (list.offer || m_currentStopping) [[unlikely]] {
                kept = AfterUnusualResume(list, i, kept);
                continue;
            }
        } else if (state == Check::Gone) {
            continue;
        }
        if (kept != i)
            list.MoveDown(i, kept, m_places);
        ++kept;
    }
    list.EndScan(kept, scanned, m_places);
}

template <class Wait>
size_t RoutineScheduler::AfterUnusualResume(WaitList<Wait>& list, size_t index, size_t kept) {
    const bool stopping = std::exchange(m_currentStopping, false);
    const bool waitsHere = !list.offer;
    list.offer = nullptr;
    const int32_t slot = list.data()[index].slot;
    if (waitsHere)
        list.MoveDown(index, kept++, m_places);
    // Its place unchanged means it registered no wait: it ended, failed or suspended on a foreign awaiter.
    if (stopping || (!waitsHere && m_places[slot] == list.PlaceAt(index)))
        Finish(slot);
    return kept;
}

RoutineScheduler::Check RoutineScheduler::CheckCondition(WaitList<ConditionWait>& list, ConditionWait& wait) {
    list.offer = &wait; // marks it as running, so that a check stopping its own routine is deferred
    bool holds = false;
    try {
        holds = wait.isOver(wait.context);
    } catch (...) {
        ReportFailure(wait.slot, std::current_exception());
        m_currentStopping = true;
    }
    list.offer = nullptr;
    if (std::exchange(m_currentStopping, false)) {
        Finish(wait.slot);
        return Check::Gone;
    }
    return holds ? Check::Due : Check::Waiting;
}

void RoutineScheduler::Step() {
    Scan(m_nextFrame, [](WaitList<FrameWait>&, const FrameWait&) { return Check::Due; });
    const auto byDeadline = [](double now) {
        return [now](WaitList<TimedWait>&, const TimedWait& wait) {
            return now >= wait.deadline ? Check::Due : Check::Waiting;
        };
    };
    Scan(m_gameSeconds, byDeadline(m_time.time));
    Scan(m_realSeconds, byDeadline(m_time.realtimeSinceStartup));
    Scan(m_conditions,
         [this](WaitList<ConditionWait>& list, ConditionWait& wait) { return CheckCondition(list, wait); });
}

void RoutineScheduler::Finish(int32_t index) {
    Slot& slot = m_slots[index];
    Routine::Handle root = slot.root;
    if (!root)
        return;
    slot.root = {};
    ++slot.generation;
    slot.stopping = false;
    const WaitPlace place = std::exchange(m_places[index], kNoWaitPlace);
    if (place != kRunningPlace && place != kNoWaitPlace)
        Forget(place);
    UnlinkOwner(index);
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

} // namespace engine::detail
