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

// Where a routine's list entry is: list, whether among a scan's arrivals, and index.
using WaitPlace = uint32_t;
constexpr WaitPlace kNoPlace = 0xFFFFFFFF;
constexpr int kListShift = 29;
constexpr WaitPlace kArrival = WaitPlace(1) << 28;
constexpr WaitPlace kIndexMask = kArrival - 1;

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

RoutineScheduler::RoutineScheduler(const Time& time) : m_time(time) {}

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

void RoutineScheduler::ReportFailure(int32_t index, const char* what) {
    Component* owner = Slots().slots[static_cast<size_t>(index)].owner;
    std::string where = owner ? " on '" + owner->gameObject().name() + "'" : std::string();
    Log::Error("routine" + where + " stopped: " + what);
}

RoutineScheduler::WaitList& RoutineScheduler::ListOf(RoutineState kind) {
    return m_lists[ListIndex(kind)];
}

void RoutineScheduler::Append(WaitList& list, Entry entry) {
    const WaitPlace listBits = static_cast<WaitPlace>(&list - m_lists) << kListShift;
    WaitPlace place;
    if (list.scanning) {
        list.arrivals.push_back(entry);
        place = listBits | kArrival | static_cast<WaitPlace>(list.arrivals.size() - 1);
    } else {
        if (list.frame != m_time.frameCount) {
            list.frame = m_time.frameCount;
            list.boundary = list.entries.size();
        }
        list.entries.push_back(entry);
        place = listBits | static_cast<WaitPlace>(list.entries.size() - 1);
    }
    Slots().slots[static_cast<size_t>(entry.root->slot)].place = place;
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
        Append(ListOf(root.state), {m_time.time + root.seconds, &root});
        break;
    case RoutineState::RealSeconds:
        Append(ListOf(root.state), {m_time.realtimeSinceStartup + root.seconds, &root});
        break;
    case RoutineState::NextFrame:
    case RoutineState::Condition:
        Append(ListOf(root.state), {0.0, &root});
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
// that left, keeping the order they began waiting in.
template <RoutineState Kind, class IsDue>
void RoutineScheduler::Scan(WaitList& list, double now, IsDue&& isDue) {
    if (list.entries.empty())
        return; // what enters later in this frame counts as entered before the scan, which is as good
    const uint64_t frame = m_time.frameCount;
    const size_t scanned = list.frame == frame ? list.boundary : list.entries.size();
    list.frame = frame;
    list.scanning = true;
    std::vector<Slot>& slots = Slots().slots;
    const WaitPlace listBits = static_cast<WaitPlace>(&list - m_lists) << kListShift;
    Entry* const entries = list.entries.data(); // arrivals wait aside, so the entries stay put
    size_t kept = 0;
    const auto keep = [&](size_t from) {
        if (kept != from) {
            entries[kept] = entries[from];
            slots[static_cast<size_t>(entries[kept].root->slot)].place =
                listBits | static_cast<WaitPlace>(kept);
        }
        ++kept;
    };
    for (size_t i = 0; i < scanned; ++i) {
        RoutinePromise* const root = entries[i].root;
        if (!root)
            continue; // stopped since it began waiting
        if (!isDue(entries[i])) {
            if (entries[i].root) // a condition may have stopped its own routine
                keep(i);
            continue;
        }
        root->state = RoutineState::Running;
        root->link.resume();
        if (root->state == Kind && !root->stopRequested) [[likely]] {
            if constexpr (Kind == RoutineState::GameSeconds || Kind == RoutineState::RealSeconds)
                entries[i].deadline = now + root->seconds;
            keep(i);
        } else {
            Settle(root->slot);
        }
    }
    list.scanning = false;
    size_t end = kept;
    for (size_t from = scanned; from < list.entries.size(); ++from) {
        if (end != from) {
            entries[end] = entries[from];
            if (entries[end].root)
                slots[static_cast<size_t>(entries[end].root->slot)].place =
                    listBits | static_cast<WaitPlace>(end);
        }
        ++end;
    }
    list.entries.resize(end);
    for (const Entry& entry : list.arrivals) {
        list.entries.push_back(entry);
        if (entry.root)
            slots[static_cast<size_t>(entry.root->slot)].place =
                listBits | static_cast<WaitPlace>(list.entries.size() - 1);
    }
    list.arrivals.clear();
    list.boundary = list.entries.size();
}

void RoutineScheduler::Step() {
    Scan<RoutineState::NextFrame>(m_lists[0], 0.0, [](const Entry&) { return true; });
    const auto byDeadline = [](double now) {
        return [now](const Entry& entry) { return now >= entry.deadline; };
    };
    Scan<RoutineState::GameSeconds>(m_lists[1], m_time.time, byDeadline(m_time.time));
    const double realNow = m_time.realtimeSinceStartup;
    Scan<RoutineState::RealSeconds>(m_lists[2], realNow, byDeadline(realNow));
    Scan<RoutineState::Condition>(m_lists[3], 0.0, [this](Entry& entry) {
        RoutinePromise& root = *entry.root;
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
            const int32_t slot = root.slot;
            Slots().slots[static_cast<size_t>(slot)].place = kNoPlace;
            Finish(slot);
            entry.root = nullptr;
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
    if (const WaitPlace place = std::exchange(slot.place, kNoPlace); place != kNoPlace) {
        WaitList& list = m_lists[place >> kListShift];
        std::vector<Entry>& entries = (place & kArrival) ? list.arrivals : list.entries;
        entries[place & kIndexMask].root = nullptr;
    }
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

RoutineWaker RoutinePromise::Waker() const {
    return RoutineWaker(root->slot, Slots().slots[static_cast<size_t>(root->slot)].generation);
}

const Time& RoutinePromise::SceneTime() const {
    return Slots().slots[static_cast<size_t>(root->slot)].scheduler->time();
}

void RoutinePromise::unhandled_exception() noexcept {
    failed = true;
    root->state = RoutineState::Ended;
    if (root->slot < 0)
        return;
    RoutineScheduler* scheduler = Slots().slots[static_cast<size_t>(root->slot)].scheduler;
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        scheduler->ReportFailure(root->slot, e.what());
    } catch (...) {
        scheduler->ReportFailure(root->slot, "unknown failure");
    }
}

} // namespace detail
} // namespace engine
