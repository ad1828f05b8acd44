#include "engine/routines/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <cassert>
#include <exception>
#include <string>
#include <utility>

namespace engine {
namespace detail {
namespace {

// Where a routine's list entry is: list and index.
using WaitPlace = uint32_t;
constexpr WaitPlace kNoPlace = 0xFFFFFFFF;
constexpr int kListShift = 29;
constexpr WaitPlace kIndexMask = (WaitPlace(1) << kListShift) - 1;

struct Slot {
    Routine::Handle root;
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    int32_t prevOfOwner = -1;
    int32_t nextOfOwner = -1;
    uint32_t generation = 0;
    WaitPlace place = kNoPlace;
};

struct Registry {
    std::vector<Slot> slots;
    std::vector<int32_t> free;
};

// Never destroyed, so that handles held by objects with static lifetime stay safe at exit.
Registry& Slots() {
    static Registry& registry = *new Registry;
    return registry;
}

Slot* LiveSlot(int32_t slot, uint32_t generation) {
    std::vector<Slot>& slots = Slots().slots;
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size())
        return nullptr;
    Slot& found = slots[static_cast<size_t>(slot)];
    return found.root && found.generation == generation ? &found : nullptr;
}

int ListIndex(RoutineState kind) {
    return static_cast<int>(kind) - static_cast<int>(RoutineState::NextFrame);
}

} // namespace

void RoutineScheduler::UnlinkOwner(int32_t index) {
    std::vector<Slot>& slots = Slots().slots;
    Slot& slot = slots[static_cast<size_t>(index)];
    if (Component* owner = slot.owner) {
        if (slot.prevOfOwner >= 0)
            slots[static_cast<size_t>(slot.prevOfOwner)].nextOfOwner = slot.nextOfOwner;
        else
            owner->m_firstRoutine = slot.nextOfOwner;
        if (slot.nextOfOwner >= 0)
            slots[static_cast<size_t>(slot.nextOfOwner)].prevOfOwner = slot.prevOfOwner;
    }
    slot.owner = nullptr;
    slot.prevOfOwner = slot.nextOfOwner = -1;
}

void RoutineWakeList::WakeAll() {
    m_waking.swap(m_parked);
    for (const RoutineWaker& waker : m_waking)
        waker.Wake();
    m_waking.clear();
}

void RoutineWakeList::MoveAdopted(const RoutineScheduler& adopter, RoutineWakeList& adopterList) {
    std::erase_if(m_parked, [&](const RoutineWaker& waker) {
        const Slot* slot = LiveSlot(waker.m_slot, waker.m_generation);
        if (!slot || slot->scheduler != &adopter)
            return false;
        adopterList.Add(waker);
        return true;
    });
}

RoutineScheduler::RoutineScheduler(const Time& time) : m_time(time) {
    ListOf(RoutineState::GameSeconds).timed = true;
    ListOf(RoutineState::RealSeconds).timed = true;
}

RoutineScheduler::~RoutineScheduler() {
    // The destructors of a routine's locals may start others, so passes repeat until none is left.
    std::vector<Slot>& slots = Slots().slots;
    while (m_running > 0)
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].scheduler == this)
                Finish(static_cast<int32_t>(i));
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    Routine::Handle root = routine.Release();
    if (!root)
        return {};
    Registry& registry = Slots();
    int32_t index;
    if (!registry.free.empty()) {
        index = registry.free.back();
        registry.free.pop_back();
    } else {
        index = static_cast<int32_t>(registry.slots.size());
        registry.slots.emplace_back();
    }
    Slot& slot = registry.slots[static_cast<size_t>(index)];
    slot.root = root;
    slot.scheduler = this;
    slot.owner = owner;
    slot.place = kNoPlace;
    if (owner) {
        slot.prevOfOwner = -1;
        slot.nextOfOwner = owner->m_firstRoutine;
        if (owner->m_firstRoutine >= 0)
            registry.slots[static_cast<size_t>(owner->m_firstRoutine)].prevOfOwner = index;
        owner->m_firstRoutine = index;
    }
    ++m_running;
    const RoutineHandle handle(index, slot.generation);
    RoutinePromise& promise = root.promise();
    promise.slot = index;
    promise.link = root;
    root.resume();
    Settle(index);
    return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (Slot* slot = LiveSlot(handle.m_slot, handle.m_generation); slot && slot->scheduler == this)
        RequestStop(handle.m_slot);
}

void RoutineScheduler::RequestStop(int32_t index) {
    RoutinePromise& root = Slots().slots[static_cast<size_t>(index)].root.promise();
    if (root.state == RoutineState::Running || root.state == RoutineState::Parking)
        root.stopRequested = true;
    else
        Finish(index);
}

void RoutineScheduler::StopAllOf(Component& owner) {
    // Finishing runs the destructors of the routine's locals, which may stop or start routines, so
    // the owner's list is read afresh each time. Either way the routine leaves the list.
    for (int32_t index = owner.m_firstRoutine; index >= 0; index = owner.m_firstRoutine) {
        UnlinkOwner(index); // a running one ends at its next wait
        RequestStop(index);
    }
}

void RoutineScheduler::AdoptRoutinesOf(Component& owner, RoutineScheduler& from) {
    std::vector<Slot>& slots = Slots().slots;
    for (int32_t index = owner.m_firstRoutine; index >= 0;
         index = slots[static_cast<size_t>(index)].nextOfOwner) {
        Slot& slot = slots[static_cast<size_t>(index)];
        if (slot.scheduler != &from)
            continue;
        double left = 0.0;
        if (const WaitPlace place = std::exchange(slot.place, kNoPlace); place != kNoPlace) {
            WaitList& list = from.m_lists[place >> kListShift];
            const size_t entry = place & kIndexMask;
            if (list.timed)
                left = list.deadlines[entry] - (list.roots[entry]->state == RoutineState::RealSeconds
                                                    ? from.m_time.realtimeSinceStartup
                                                    : from.m_time.time);
            list.roots[entry] = nullptr;
        }
        slot.scheduler = this;
        --from.m_running;
        ++m_running;
        RoutinePromise& root = slot.root.promise();
        const double now =
            root.state == RoutineState::RealSeconds ? m_time.realtimeSinceStartup : m_time.time;
        if (root.state >= RoutineState::NextFrame && root.state <= RoutineState::Condition)
            Append(ListOf(root.state), root, now + left);
    }
    from.fixedUpdateWaiters.MoveAdopted(*this, fixedUpdateWaiters);
    from.endOfFrameWaiters.MoveAdopted(*this, endOfFrameWaiters);
}

void RoutineScheduler::ReportFailure(int32_t index, const char* what) {
    Component* owner = Slots().slots[static_cast<size_t>(index)].owner;
    std::string where = owner ? " on '" + owner->gameObject().name() + "'" : std::string();
    Log::Error("routine" + where + " stopped: " + what);
}

RoutineScheduler::WaitList& RoutineScheduler::ListOf(RoutineState kind) {
    return m_lists[ListIndex(kind)];
}

void RoutineScheduler::Append(WaitList& list, RoutinePromise& root, double deadline) {
    if (list.frame != m_time.frameCount) {
        list.frame = m_time.frameCount;
        list.boundary = list.roots.size();
    }
    const auto listBits = static_cast<WaitPlace>(&list - m_lists) << kListShift;
    Slots().slots[static_cast<size_t>(root.slot)].place =
        listBits | static_cast<WaitPlace>(list.roots.size());
    list.roots.push_back(&root);
    if (list.timed)
        list.deadlines.push_back(deadline);
}

void RoutineScheduler::Settle(int32_t index) {
    Slot& slot = Slots().slots[static_cast<size_t>(index)];
    slot.place = kNoPlace;
    RoutinePromise& root = slot.root.promise();
    assert(root.state != RoutineState::Running &&
           "a routine suspended on something that is not a routine wait");
    if (root.stopRequested || root.state == RoutineState::Ended || root.state == RoutineState::Running) {
        Finish(index);
        return;
    }
    switch (root.state) {
    case RoutineState::GameSeconds:
        Append(ListOf(root.state), root, m_time.time + root.seconds);
        break;
    case RoutineState::RealSeconds:
        Append(ListOf(root.state), root, m_time.realtimeSinceStartup + root.seconds);
        break;
    case RoutineState::NextFrame:
    case RoutineState::Condition:
        Append(ListOf(root.state), root, 0.0);
        break;
    default:
        break; // parked: its service holds the waker
    }
}

void RoutineScheduler::ResumeParked(int32_t index) {
    RoutinePromise& root = Slots().slots[static_cast<size_t>(index)].root.promise();
    root.state = RoutineState::Running;
    root.link.resume();
    Settle(index);
}

// The hot loop of the frame: per due routine one resume, and nothing else unless the routine did
// something other than wait in this list again. Entries moved down close the gaps of routines
// that left, keeping the order they began waiting in. The lists are indexed afresh after each
// resume, since a resumed routine may start others that wait in this very list.
template <RoutineState Kind, class IsDue>
void RoutineScheduler::Scan(WaitList& list, double now, IsDue&& isDue) {
    constexpr bool kTimed = Kind == RoutineState::GameSeconds || Kind == RoutineState::RealSeconds;
    if (list.roots.empty())
        return; // what enters later in this frame counts as entered before the scan, which is as good
    const uint64_t frame = m_time.frameCount;
    const size_t scanned = list.frame == frame ? list.boundary : list.roots.size();
    list.frame = frame;
    std::vector<Slot>& slots = Slots().slots;
    const auto listBits = static_cast<WaitPlace>(&list - m_lists) << kListShift;
    size_t kept = 0;
    const auto keep = [&](size_t from) {
        if (kept != from) {
            RoutinePromise* const root = list.roots[from];
            list.roots[kept] = root;
            if constexpr (kTimed)
                list.deadlines[kept] = list.deadlines[from];
            slots[static_cast<size_t>(root->slot)].place = listBits | static_cast<WaitPlace>(kept);
        }
        ++kept;
    };
    for (size_t i = 0; i < scanned; ++i) {
        RoutinePromise* const root = list.roots[i];
        if (!root)
            continue; // stopped since it began waiting
        if (!isDue(i)) {
            if (list.roots[i]) // a condition may have stopped its own routine
                keep(i);
            continue;
        }
        root->state = RoutineState::Running;
        root->link.resume();
        if (root->state == Kind && !root->stopRequested) [[likely]] {
            if constexpr (kTimed)
                list.deadlines[i] = now + root->seconds;
            keep(i);
        } else {
            Settle(root->slot);
        }
    }
    for (size_t from = scanned; from < list.roots.size(); ++from)
        if (list.roots[from])
            keep(from);
    list.roots.resize(kept);
    if constexpr (kTimed)
        list.deadlines.resize(kept);
    list.boundary = kept;
}

void RoutineScheduler::Step() {
    Scan<RoutineState::NextFrame>(m_lists[0], 0.0, [](size_t) { return true; });
    const auto byDeadline = [](const WaitList& list, double now) {
        return [&list, now](size_t entry) { return now >= list.deadlines[entry]; };
    };
    WaitList& gameSeconds = ListOf(RoutineState::GameSeconds);
    Scan<RoutineState::GameSeconds>(gameSeconds, m_time.time, byDeadline(gameSeconds, m_time.time));
    const double realNow = m_time.realtimeSinceStartup;
    WaitList& realSeconds = ListOf(RoutineState::RealSeconds);
    Scan<RoutineState::RealSeconds>(realSeconds, realNow, byDeadline(realSeconds, realNow));
    WaitList& conditions = ListOf(RoutineState::Condition);
    Scan<RoutineState::Condition>(conditions, 0.0, [this, &conditions](size_t entry) {
        RoutinePromise& root = *conditions.roots[entry];
        // Marked running, so that a check stopping its own routine is deferred to here.
        root.state = RoutineState::Running;
        bool holds = false;
        try {
            holds = root.condition->isOver(*root.condition);
        } catch (const std::exception& e) {
            ReportFailure(root.slot, e.what());
            root.stopRequested = true;
        } catch (...) {
            ReportFailure(root.slot, "unknown failure");
            root.stopRequested = true;
        }
        root.state = RoutineState::Condition;
        if (root.stopRequested) {
            Finish(root.slot); // clears the entry
            return false;
        }
        return holds;
    });
}

void RoutineScheduler::Finish(int32_t index) {
    Registry& registry = Slots();
    Slot& slot = registry.slots[static_cast<size_t>(index)];
    Routine::Handle root = slot.root;
    if (!root)
        return;
    slot.root = {};
    slot.scheduler = nullptr;
    ++slot.generation;
    if (const WaitPlace place = std::exchange(slot.place, kNoPlace); place != kNoPlace)
        m_lists[place >> kListShift].roots[place & kIndexMask] = nullptr;
    UnlinkOwner(index);
    --m_running;
    registry.free.push_back(index);
    // Destroying the top frame destroys the nested routines it holds; their destructors may stop
    // other routines, which is why the slot is released first.
    root.destroy();
}

} // namespace detail

bool RoutineHandle::IsRunning() const {
    return detail::LiveSlot(m_slot, m_generation) != nullptr;
}

bool RoutineWaker::IsParked() const {
    const detail::Slot* slot = detail::LiveSlot(m_slot, m_generation);
    return slot && slot->root.promise().state == detail::RoutineState::Parked;
}

bool RoutineWaker::Wake() const {
    detail::Slot* slot = detail::LiveSlot(m_slot, m_generation);
    if (!slot)
        return false;
    detail::RoutinePromise& root = slot->root.promise();
    if (root.state == detail::RoutineState::Parking) {
        root.state = detail::RoutineState::Running;
        return true;
    }
    if (root.state != detail::RoutineState::Parked)
        return false;
    slot->scheduler->ResumeParked(m_slot);
    return true;
}

detail::RoutineScheduler& RoutineWaker::scheduler() const {
    detail::Slot* slot = detail::LiveSlot(m_slot, m_generation);
    assert(slot && "a waker of a routine that ended has no scheduler");
    return *slot->scheduler;
}

void WaitForFixedUpdate::Park(RoutineWaker waker) {
    waker.scheduler().fixedUpdateWaiters.Add(waker);
}
void WaitForEndOfFrame::Park(RoutineWaker waker) {
    waker.scheduler().endOfFrameWaiters.Add(waker);
}

namespace detail {

RoutineWaker RoutinePromise::Waker() {
    const int32_t index = root().slot;
    return RoutineWaker(index, Slots().slots[static_cast<size_t>(index)].generation);
}

const Time& RoutinePromise::SceneTime() {
    return Slots().slots[static_cast<size_t>(root().slot)].scheduler->time();
}

void RoutinePromise::unhandled_exception() noexcept {
    failed = true;
    RoutinePromise& top = root();
    top.state = RoutineState::Ended;
    if (top.slot < 0)
        return;
    RoutineScheduler* scheduler = Slots().slots[static_cast<size_t>(top.slot)].scheduler;
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        scheduler->ReportFailure(top.slot, e.what());
    } catch (...) {
        scheduler->ReportFailure(top.slot, "unknown failure");
    }
}

} // namespace detail
} // namespace engine
