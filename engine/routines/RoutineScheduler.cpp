#include "engine/routines/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/detail/Immortal.h"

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
// Room in each wait list from the start. A list keeps its gaps until they are half of it, so it
// reaches its largest size only when routines happen to leave and wait in the same frames, which
// can take minutes of steady play; growing then would allocate in a frame long past the start.
constexpr std::size_t kWaitListCapacity = 64;

// root is empty while the slot is free. Neighbours in the owner's list are slot indices, not
// pointers, because the table can move when it grows; -1 ends the list.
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

PLUMBROOK_IMMORTAL_CONSTINIT detail::Immortal<Registry> g_registry;

Registry& Slots() {
    return g_registry.value;
}

// Stands in a list for a routine that left it, so that the scan needs no test for gaps: resuming it
// does nothing, and it never shows a wait.
RoutinePromise* Gap() {
    // The noop handle gives Scan something valid to resume. No routine promise lies behind it, so
    // FoldNestedWait must not be given this mark; StaysIn tests for it first.
    static RoutinePromise gap = [] {
        RoutinePromise promise;
        promise.link = std::noop_coroutine();
        return promise;
    }();
    return &gap;
}

constexpr bool IsListWait(RoutineState state) {
    return state >= RoutineState::NextFrame && state <= RoutineState::Condition;
}

constexpr uint32_t ListIndex(RoutineState kind) {
    return static_cast<uint32_t>(kind) - static_cast<uint32_t>(RoutineState::NextFrame);
}

// The clock a timed wait of `kind` counts on.
double ClockOf(RoutineState kind, const Time& time) {
    return kind == RoutineState::RealSeconds ? time.realtimeSinceStartup : time.time;
}

Slot& SlotAt(int32_t index) {
    return Slots().slots[static_cast<size_t>(index)];
}

// Null for an index outside the table, a free slot or an outdated generation. The pointer holds
// only until the table grows, so use it before any routine code runs.
Slot* LiveSlot(int32_t slot, uint32_t generation) {
    std::vector<Slot>& slots = Slots().slots;
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size())
        return nullptr;
    Slot& found = slots[static_cast<size_t>(slot)];
    return found.root && found.generation == generation ? &found : nullptr;
}

} // namespace

void RoutineScheduler::UnlinkOwner(int32_t index) {
    Slot& slot = SlotAt(index);
    if (Component* owner = slot.owner) {
        if (slot.prevOfOwner >= 0)
            SlotAt(slot.prevOfOwner).nextOfOwner = slot.nextOfOwner;
        else
            owner->m_firstRoutine = slot.nextOfOwner;
        if (slot.nextOfOwner >= 0)
            SlotAt(slot.nextOfOwner).prevOfOwner = slot.prevOfOwner;
    }
    slot.owner = nullptr;
    slot.prevOfOwner = slot.nextOfOwner = -1;
}

void RoutineWakeList::WakeAll() {
    // The swap sends routines that park again to m_parked, so the vector being looped over does
    // not grow. Wakers of ended routines stay listed until here, where Wake turns them down.
    m_waking.swap(m_parked);
    for (const RoutineWaker& waker : m_waking)
        waker.Wake();
    m_waking.clear();
}

void RoutineWakeList::MoveAdopted(const RoutineScheduler& adopter, RoutineWakeList& adopterList) {
    // A waker moves only once its slot names the adopter, so AdoptRoutinesOf updates the slots
    // before calling this.
    std::erase_if(m_parked, [&](const RoutineWaker& waker) {
        const Slot* slot = LiveSlot(waker.m_slot, waker.m_generation);
        if (!slot || slot->scheduler != &adopter)
            return false;
        adopterList.Add(waker);
        return true;
    });
}

RoutineScheduler::RoutineScheduler(const Time& time) : m_time(time), m_handles(this) {
    for (WaitList& list : m_lists)
        for (WaitEntries* entries : {&list.listed, &list.added}) {
            entries->roots.reserve(kWaitListCapacity);
            entries->details.reserve(kWaitListCapacity);
        }
}

RoutineScheduler::~RoutineScheduler() {
    // The destructors of a routine's locals may start others, so passes repeat until none is left.
    std::vector<Slot>& slots = Slots().slots;
    // The size is read on each turn because a destructor that starts a routine may add a slot. One
    // placed behind the current index is caught by the next pass, since it raised m_running.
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
    const int32_t index =
        registry.free.empty() ? static_cast<int32_t>(registry.slots.size()) : registry.free.back();
    if (registry.free.empty())
        registry.slots.emplace_back();
    else
        registry.free.pop_back();
    Slot& slot = SlotAt(index);
    slot.root = root;
    slot.scheduler = this;
    slot.owner = owner;
    slot.place = kNoPlace;
    if (owner) {
        slot.prevOfOwner = -1;
        slot.nextOfOwner = owner->m_firstRoutine;
        if (owner->m_firstRoutine >= 0)
            SlotAt(owner->m_firstRoutine).prevOfOwner = index;
        owner->m_firstRoutine = index;
    }
    ++m_running;
    const RoutineHandle handle(m_handles.Make(static_cast<uint32_t>(index), slot.generation));
    RoutinePromise& promise = root.promise();
    promise.slot = index;
    promise.link = root;
    root.resume();
    Settle(index, RoutineState::Parked);
    return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    const auto index = static_cast<int32_t>(handle.m_handle.index);
    if (m_handles.Owns(handle.m_handle) && LiveSlot(index, handle.m_handle.generation))
        RequestStop(index);
}

void RoutineScheduler::RequestStop(int32_t index) {
    RoutinePromise& root = SlotAt(index).root.promise();
    if (root.State() == RoutineState::Running || root.State() == RoutineState::Parking)
        root.waitBits |= kStopRequested;
    else
        Finish(index);
}

void RoutineScheduler::StopAllOf(Component& owner) {
    // Finishing runs the destructors of the routine's locals, which may stop or start routines, so
    // the owner's list is read afresh each time. Either way the routine leaves the list.
    for (int32_t index = owner.m_firstRoutine; index >= 0; index = owner.m_firstRoutine) {
        // Unlinking first lets the loop end: RequestStop only marks a running routine, which would
        // otherwise stay at the head of the list.
        UnlinkOwner(index); // a running one ends at its next wait
        RequestStop(index);
    }
}

void RoutineScheduler::AdoptRoutinesOf(Component& owner, RoutineScheduler& from) {
    for (int32_t index = owner.m_firstRoutine; index >= 0; index = SlotAt(index).nextOfOwner) {
        Slot& slot = SlotAt(index);
        if (slot.scheduler != &from)
            continue;
        RoutinePromise& root = slot.root.promise();
        const RoutineState state = root.State();
        PLUMBROOK_ASSERT(
            state != RoutineState::Running && state != RoutineState::Parking,
            "a routine's owner moves to another scene between frames, not while the routine runs");
        slot.scheduler = this;
        --from.m_running;
        ++m_running;
        if (!IsListWait(state))
            continue;
        WaitDetail detail = from.m_lists[slot.place >> kListShift].listed.details[slot.place & kIndexMask];
        from.Unlist(index);
        if (state == RoutineState::GameSeconds || state == RoutineState::RealSeconds)
            detail.deadline += ClockOf(state, m_time) - ClockOf(state, from.m_time);
        Append(root, detail);
    }
    from.fixedUpdateWaiters.MoveAdopted(*this, fixedUpdateWaiters);
    from.endOfFrameWaiters.MoveAdopted(*this, endOfFrameWaiters);
}

void RoutineScheduler::ReportFailure(int32_t index) {
    Component* owner = SlotAt(index).owner;
    std::string line = "routine" + (owner ? " on '" + owner->gameObject().name() + "'" : std::string());
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(line + " stopped: " + e.what());
    } catch (...) {
        Log::Error(line + " stopped: unknown failure");
    }
}

RoutineScheduler::WaitDetail RoutineScheduler::HandedOverDetail(RoutineState kind) const {
    if (kind == RoutineState::Condition)
        return {.condition = g_waitHandover.condition};
    if (kind == RoutineState::NextFrame)
        return {};
    return {.deadline = ClockOf(kind, m_time) + g_waitHandover.seconds};
}

void RoutineScheduler::Append(RoutinePromise& root, WaitDetail detail) {
    const uint32_t listIndex = ListIndex(root.State());
    WaitList& list = m_lists[listIndex];
    WaitEntries& entries = list.scanning ? list.added : list.listed;
    if (list.frame != m_time.frameCount) {
        list.frame = m_time.frameCount;
        list.boundary = list.listed.roots.size();
    }
    const size_t index = list.listed.roots.size() + list.added.roots.size(); // its index after the scan
    SlotAt(root.slot).place = listIndex << kListShift | static_cast<WaitPlace>(index);
    entries.roots.push_back(&root);
    entries.details.push_back(detail);
}

void RoutineScheduler::Unlist(int32_t index) {
    Slot& slot = SlotAt(index);
    PLUMBROOK_ASSERT(slot.place != kNoPlace, "only a routine that waits in a list leaves one");
    const WaitPlace place = std::exchange(slot.place, kNoPlace);
    WaitList& list = m_lists[place >> kListShift];
    const size_t entry = place & kIndexMask, listed = list.listed.roots.size();
    (entry < listed ? list.listed.roots[entry] : list.added.roots[entry - listed]) = Gap();
    ++list.gaps;
}

bool RoutineScheduler::Settle(int32_t index, RoutineState listedIn) {
    Slot& slot = SlotAt(index);
    RoutineScheduler& scheduler = *slot.scheduler;
    RoutinePromise& root = slot.root.promise();
    RoutinePromise& innermost = Routine::Handle::from_address(root.link.address()).promise();
    if (&innermost != &root)
        root.waitBits |= std::exchange(innermost.waitBits, uint8_t{0});
    if (root.WaitsAgainIn(listedIn))
        return true;
    const RoutineState state = root.State();
    PLUMBROOK_ASSERT(state != RoutineState::Running,
                     "a routine suspended on something that is not a routine wait");
    if (root.waitBits & kStopRequested || state == RoutineState::Ended || state == RoutineState::Running) {
        scheduler.Finish(index);
        return false;
    }
    if (slot.place != kNoPlace)
        scheduler.Unlist(index); // from the list it waited in before
    if (IsListWait(state))
        scheduler.Append(root, scheduler.HandedOverDetail(state));
    return false; // else parked: its service holds the waker
}

void RoutineScheduler::ResumeParked(int32_t index) {
    RoutinePromise& root = SlotAt(index).root.promise();
    root.SetState(RoutineState::Running);
    root.link.resume();
    Settle(index, RoutineState::Parked);
}

void RoutineScheduler::EndScan(WaitList& list) {
    list.scanning = false;
    WaitEntries& listed = list.listed;
    listed.roots.insert(listed.roots.end(), list.added.roots.begin(), list.added.roots.end());
    listed.details.insert(listed.details.end(), list.added.details.begin(), list.added.details.end());
    list.added.roots.clear();
    list.added.details.clear();
    if (list.gaps * 2 > listed.roots.size()) {
        const auto listBits = static_cast<WaitPlace>(&list - m_lists) << kListShift;
        size_t kept = 0;
        for (size_t from = 0; from < listed.roots.size(); ++from) {
            if (RoutinePromise* const root = listed.roots[from]; root != Gap()) {
                listed.roots[kept] = root;
                listed.details[kept] = listed.details[from];
                SlotAt(root->slot).place = listBits | static_cast<WaitPlace>(kept);
                ++kept;
            }
        }
        listed.roots.resize(kept);
        listed.details.resize(kept);
        list.gaps = 0;
    }
    list.boundary = listed.roots.size();
}

// The hot loop of the frame: per due routine one resume and one compare, and nothing else unless
// the routine did something other than wait in this list again. What enters the list meanwhile
// waits apart, so the loop keeps the list's pointers in registers.
template <RoutineState Kind, class IsDue> void RoutineScheduler::Scan(IsDue&& isDue) {
    WaitList& list = m_lists[ListIndex(Kind)];
    if (list.listed.roots.empty())
        return; // what enters later in this frame counts as entered before the scan, which is as good
    PLUMBROOK_ASSERT(!list.scanning, "routines are stepped by their scene, not from a routine");
    const uint64_t frame = m_time.frameCount;
    const size_t scanned = list.frame == frame ? list.boundary : list.listed.roots.size();
    list.frame = frame;
    list.scanning = true;
    RoutinePromise* const* const roots = list.listed.roots.data();
    WaitDetail* const details = list.listed.details.data();
    for (size_t i = 0; i < scanned; ++i) {
        RoutinePromise* const root = roots[i];
        if (!isDue(*root, details[i]))
            continue;
        root->waitBits = 0; // running, and no interrupts: it waits in a list
        root->link.resume();
        if (!root->WaitsAgainIn(Kind)) [[unlikely]] {
            if (root == Gap() || !Settle(root->slot, Kind))
                continue;
        }
        if constexpr (Kind != RoutineState::NextFrame)
            details[i] = HandedOverDetail(Kind);
    }
    EndScan(list);
}

bool RoutineScheduler::ConditionHolds(RoutinePromise& root, Condition& condition) {
    if (&root == Gap())
        return false;
    // Marked running, so that a check stopping its own routine is deferred to here.
    root.SetState(RoutineState::Running);
    bool holds = false;
    try {
        holds = condition.isOver(condition);
    } catch (...) {
        ReportFailure(root.slot);
        root.waitBits |= kStopRequested;
    }
    root.SetState(RoutineState::Condition);
    if (root.waitBits & kStopRequested) {
        Finish(root.slot); // clears the entry
        return false;
    }
    return holds;
}

void RoutineScheduler::Step() {
    // A NaN deadline compares as due, so a broken wait cannot hold a routine for ever.
    const auto byDeadline = [](double now) {
        return [now](const RoutinePromise&, const WaitDetail& detail) { return !(now < detail.deadline); };
    };
    Scan<RoutineState::NextFrame>([](const RoutinePromise&, const WaitDetail&) { return true; });
    Scan<RoutineState::GameSeconds>(byDeadline(m_time.time));
    Scan<RoutineState::RealSeconds>(byDeadline(m_time.realtimeSinceStartup));
    Scan<RoutineState::Condition>([this](RoutinePromise& root, const WaitDetail& detail) {
        return ConditionHolds(root, *detail.condition);
    });
}

void RoutineScheduler::Finish(int32_t index) {
    Registry& registry = Slots();
    Slot& slot = SlotAt(index);
    Routine::Handle root = slot.root;
    if (!root)
        return;
    if (slot.place != kNoPlace)
        Unlist(index);
    slot.root = {};
    slot.scheduler = nullptr;
    ++slot.generation;
    UnlinkOwner(index);
    --m_running;
    registry.free.push_back(index);
    // Destroying the top frame destroys the nested routines it holds; their destructors may stop
    // other routines, which is why the slot is released first.
    root.destroy();
}

} // namespace detail

bool RoutineHandle::IsRunning() const {
    return HandleOwner::Find<detail::RoutineScheduler>(m_handle.owner) &&
           detail::LiveSlot(static_cast<int32_t>(m_handle.index), m_handle.generation) != nullptr;
}

bool RoutineWaker::IsParked() const {
    const detail::Slot* slot = detail::LiveSlot(m_slot, m_generation);
    return slot && slot->root.promise().State() == detail::RoutineState::Parked;
}

bool RoutineWaker::Wake() const {
    detail::Slot* slot = detail::LiveSlot(m_slot, m_generation);
    if (!slot)
        return false;
    detail::RoutinePromise& root = slot->root.promise();
    // Not suspended yet, so there is nothing to resume: only the state goes back to Running.
    if (root.State() == detail::RoutineState::Parking) {
        root.SetState(detail::RoutineState::Running);
        return true;
    }
    if (root.State() != detail::RoutineState::Parked)
        return false;
    slot->scheduler->ResumeParked(m_slot);
    return true;
}

detail::RoutineScheduler& RoutineWaker::scheduler() const {
    detail::Slot* slot = detail::LiveSlot(m_slot, m_generation);
    PLUMBROOK_ASSERT(slot, "a waker of a routine that ended has no scheduler");
    return *slot->scheduler;
}

void WaitForFixedUpdate::Park(RoutineWaker waker) {
    waker.scheduler().fixedUpdateWaiters.Add(waker);
}
void WaitForEndOfFrame::Park(RoutineWaker waker) {
    waker.scheduler().endOfFrameWaiters.Add(waker);
}

namespace detail {

RoutinePromise& RoutinePromise::RootOf(int32_t slot) {
    return SlotAt(slot).root.promise();
}

RoutineWaker RoutinePromise::Waker() {
    return RoutineWaker(slot, SlotAt(slot).generation);
}

const Time& RoutinePromise::SceneTime() {
    return SlotAt(slot).scheduler->time();
}

void RoutinePromise::unhandled_exception() noexcept {
    failed = true;
    if (slot < 0)
        return;
    Root().SetState(RoutineState::Ended);
    SlotAt(slot).scheduler->ReportFailure(slot);
}

} // namespace detail
} // namespace engine
