/*
 * Runs the coroutines of a scene: starts them, files suspended ones under what they wait for, and
 * resumes them when that wait is over. A routine occupies a slot in one process-wide table, where
 * handles and wakers find it by index and generation. When it suspends on a new wait, Settle
 * appends its root to one of four lists, leaves it to a waker, or finishes it; Step scans the
 * lists. Resumed code may start or stop other routines, so slot references must not be used across
 * a resume.
 */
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
// A place holds the list in its top three bits and the index in the lower 29: entry 5 of list 1 is
// 0x20000005. All bits set would mean list 7, past the four that exist, so kNoPlace cannot clash
// with a real place.
constexpr WaitPlace kNoPlace = 0xFFFFFFFF;
constexpr int kListShift = 29;
constexpr WaitPlace kIndexMask = (WaitPlace(1) << kListShift) - 1;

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

// Never destroyed, so that handles held by objects with static lifetime stay safe at exit.
Registry& Slots() {
    static Registry& registry = *new Registry;
    return registry;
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

// Does nothing for a slot without an owner, so StopAllOf can unlink a routine that Finish will
// unlink again.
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

RoutineScheduler::RoutineScheduler(const Time& time) : m_time(time) {}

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
    // Count and handle come before the first resume, in which the routine may already end: Finish
    // then lowers the count and raises the generation, and the caller gets a dead handle. A nested
    // Start can move the table, so slot must not be used after the resume.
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

// A coroutine may be destroyed only while suspended, so one that is running or still parking is
// just marked; Settle or the condition scan finishes it later.
void RoutineScheduler::RequestStop(int32_t index) {
    RoutinePromise& root = Slots().slots[static_cast<size_t>(index)].root.promise();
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
    std::vector<Slot>& slots = Slots().slots;
    for (int32_t index = owner.m_firstRoutine; index >= 0;
         index = slots[static_cast<size_t>(index)].nextOfOwner) {
        Slot& slot = slots[static_cast<size_t>(index)];
        if (slot.scheduler != &from)
            continue;
        RoutinePromise& root = slot.root.promise();
        const RoutineState state = root.State();
        assert(state != RoutineState::Running && state != RoutineState::Parking &&
               "a routine's owner moves to another scene between frames, not while the routine runs");
        WaitDetail detail{};
        // A parked routine has no list entry, so it changes only its slot and the counts here; its
        // waker finds the new scheduler through the slot.
        if (slot.place != kNoPlace) {
            detail = from.m_lists[slot.place >> kListShift].details[slot.place & kIndexMask];
            from.Unlist(index);
        }
        // The scenes' clocks differ, so the time left is kept rather than the deadline: due at 12
        // with the old clock at 10 and the new one at 3 becomes due at 5.
        if (state == RoutineState::GameSeconds)
            detail.deadline += m_time.time - from.m_time.time;
        if (state == RoutineState::RealSeconds)
            detail.deadline += m_time.realtimeSinceStartup - from.m_time.realtimeSinceStartup;
        slot.scheduler = this;
        --from.m_running;
        ++m_running;
        if (state >= RoutineState::NextFrame && state <= RoutineState::Condition)
            Append(root, detail);
    }
    from.fixedUpdateWaiters.MoveAdopted(*this, fixedUpdateWaiters);
    from.endOfFrameWaiters.MoveAdopted(*this, endOfFrameWaiters);
}

// A routine already unlinked by StopAllOf has no owner here and is reported without an object
// name.
void RoutineScheduler::ReportFailure(int32_t index, const char* what) {
    Component* owner = Slots().slots[static_cast<size_t>(index)].owner;
    std::string where = owner ? " on '" + owner->gameObject().name() + "'" : std::string();
    Log::Error("routine" + where + " stopped: " + what);
}

void RoutineScheduler::Append(RoutinePromise& root, WaitDetail detail) {
    const int listIndex = static_cast<int>(root.State()) - static_cast<int>(RoutineState::NextFrame);
    WaitList& list = m_lists[listIndex];
    // The first entry of a frame fixes the boundary. With three older entries it becomes 3, so
    // this frame's Scan covers indices 0 to 2 and the next frame's covers the new ones too.
    if (list.frame != m_time.frameCount) {
        list.frame = m_time.frameCount;
        list.boundary = list.roots.size();
    }
    Slots().slots[static_cast<size_t>(root.slot)].place =
        static_cast<WaitPlace>(listIndex) << kListShift | static_cast<WaitPlace>(list.roots.size());
    list.roots.push_back(&root);
    list.details.push_back(detail);
}

// Leaves a gap instead of erasing, so the places of other entries and a scan in progress stay
// right. The detail beside the gap goes stale.
void RoutineScheduler::Unlist(int32_t index) {
    Slot& slot = Slots().slots[static_cast<size_t>(index)];
    if (const WaitPlace place = std::exchange(slot.place, kNoPlace); place != kNoPlace) {
        WaitList& list = m_lists[place >> kListShift];
        list.roots[place & kIndexMask] = Gap();
        ++list.gaps;
    }
}

// Must directly follow the resume, since g_waitHandover is shared and the next routine to wait may
// overwrite it.
void RoutineScheduler::Settle(int32_t index) {
    Slot& slot = Slots().slots[static_cast<size_t>(index)];
    RoutineScheduler& scheduler = *slot.scheduler;
    RoutinePromise& root = slot.root.promise();
    FoldNestedWait(root);
    assert(root.State() != RoutineState::Running &&
           "a routine suspended on something that is not a routine wait");
    // With asserts off, a routine that still shows Running has no wait that could resume it, so it
    // is finished like an ended one.
    if (root.waitBits & kStopRequested || root.State() == RoutineState::Ended ||
        root.State() == RoutineState::Running) {
        scheduler.Finish(index);
        return;
    }
    const Time& time = scheduler.m_time;
    switch (root.State()) {
    case RoutineState::GameSeconds:
        scheduler.Append(root, {.deadline = time.time + g_waitHandover.seconds});
        break;
    case RoutineState::RealSeconds:
        scheduler.Append(root, {.deadline = time.realtimeSinceStartup + g_waitHandover.seconds});
        break;
    case RoutineState::NextFrame:
        scheduler.Append(root, {});
        break;
    case RoutineState::Condition:
        scheduler.Append(root, {.condition = g_waitHandover.condition});
        break;
    default:
        break; // parked: its service holds the waker
    }
}

void RoutineScheduler::ResumeParked(int32_t index) {
    RoutinePromise& root = Slots().slots[static_cast<size_t>(index)].root.promise();
    // While the state is Running, RequestStop only marks the routine, so its frame is not
    // destroyed during the resume.
    root.SetState(RoutineState::Running);
    root.link.resume();
    Settle(index);
}

// A nested routine records its wait in its own promise, while scans and stops look at the root.
// The bits are moved so that they are not folded twice, and merged with OR to keep a stop marked
// on the root.
void RoutineScheduler::FoldNestedWait(RoutinePromise& root) {
    RoutinePromise& innermost = Routine::Handle::from_address(root.link.address()).promise();
    if (&innermost != &root)
        root.waitBits |= std::exchange(innermost.waitBits, uint8_t{0});
}

bool RoutineScheduler::StaysIn(RoutineState kind, RoutinePromise& root) {
    if (&root == Gap())
        return false;
    FoldNestedWait(root);
    if (root.WaitsAgainIn(kind))
        return true;
    // The old entry goes first, since Settle may overwrite place, the only record of where that
    // entry is.
    Unlist(root.slot);
    Settle(root.slot);
    return false;
}

// Keeps the waiting order and updates the places: A, gap, C becomes A, C, and C's place goes from
// index 2 to 1. Because indices shift, it must not run in the middle of a scan.
void RoutineScheduler::CloseGaps(WaitList& list) {
    std::vector<Slot>& slots = Slots().slots;
    const auto listBits = static_cast<WaitPlace>(&list - m_lists) << kListShift;
    size_t kept = 0;
    for (size_t from = 0; from < list.roots.size(); ++from) {
        if (RoutinePromise* const root = list.roots[from]; root != Gap()) {
            list.roots[kept] = root;
            list.details[kept] = list.details[from];
            slots[static_cast<size_t>(root->slot)].place = listBits | static_cast<WaitPlace>(kept);
            ++kept;
        }
    }
    list.roots.resize(kept);
    list.details.resize(kept);
    list.gaps = 0;
}

// The hot loop of the frame: per due routine one resume and one compare, and nothing else unless
// the routine did something other than wait in this list again. The list is indexed afresh after
// each resume, since a resumed routine may start others that wait in this very list.
template <RoutineState Kind, class IsDue> void RoutineScheduler::Scan(IsDue&& isDue) {
    WaitList& list = m_lists[static_cast<int>(Kind) - static_cast<int>(RoutineState::NextFrame)];
    if (list.roots.empty())
        return; // what enters later in this frame counts as entered before the scan, which is as good
    const uint64_t frame = m_time.frameCount;
    const size_t scanned = list.frame == frame ? list.boundary : list.roots.size();
    list.frame = frame;
    for (size_t i = 0; i < scanned; ++i) {
        RoutinePromise* const root = list.roots[i];
        if (!isDue(list, i))
            continue;
        root->waitBits = 0; // running, and no interrupts: it waits in a list
        root->link.resume();
        if (!root->WaitsAgainIn(Kind)) [[unlikely]] {
            // On false the entry is a gap and root may be destroyed, so neither may be touched.
            if (!StaysIn(Kind, *root))
                continue;
        }
        if constexpr (Kind == RoutineState::GameSeconds)
            list.details[i].deadline = m_time.time + g_waitHandover.seconds;
        if constexpr (Kind == RoutineState::RealSeconds)
            list.details[i].deadline = m_time.realtimeSinceStartup + g_waitHandover.seconds;
        if constexpr (Kind == RoutineState::Condition)
            list.details[i].condition = g_waitHandover.condition;
    }
    list.boundary = list.roots.size();
    // Three gaps in five entries are closed, two are not, which spreads the cost of compaction
    // over the routines that left.
    if (list.gaps * 2 > list.roots.size()) {
        CloseGaps(list);
        list.boundary = list.roots.size();
    }
}

void RoutineScheduler::Step() {
    // A NaN deadline compares as due, so a broken wait cannot hold a routine for ever.
    const auto byDeadline = [](double now) {
        return [now](const WaitList& list, size_t entry) { return !(now < list.details[entry].deadline); };
    };
    // A routine that moves to a later list during these scans is not resumed there in the same
    // Step, as Append puts it behind that list's boundary.
    Scan<RoutineState::NextFrame>([](const WaitList&, size_t) { return true; });
    Scan<RoutineState::GameSeconds>(byDeadline(m_time.time));
    Scan<RoutineState::RealSeconds>(byDeadline(m_time.realtimeSinceStartup));
    Scan<RoutineState::Condition>([this](const WaitList& list, size_t entry) {
        RoutinePromise& root = *list.roots[entry];
        // The stale detail of a gap may point to a condition that is gone, so it must not be
        // followed.
        if (&root == Gap())
            return false;
        Condition& condition = *list.details[entry].condition;
        // Marked running, so that a check stopping its own routine is deferred to here.
        root.SetState(RoutineState::Running);
        bool holds = false;
        try {
            holds = condition.isOver(condition);
        } catch (const std::exception& e) {
            ReportFailure(root.slot, e.what());
            root.waitBits |= kStopRequested;
        } catch (...) {
            ReportFailure(root.slot, "unknown failure");
            root.waitBits |= kStopRequested;
        }
        // Restored so that a routine whose condition does not hold yet shows its list wait again
        // to stops and adoption.
        root.SetState(RoutineState::Condition);
        if (root.waitBits & kStopRequested) {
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
    Unlist(index);
    slot.root = {};
    slot.scheduler = nullptr;
    // From here on the routine's handles and wakers are dead, even while its locals are still
    // being destroyed.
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
    return detail::LiveSlot(m_slot, m_generation) != nullptr;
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

// Looked up on each call, so after an adoption it gives the new scene's scheduler.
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

RoutinePromise& RoutinePromise::RootOf(int32_t slot) {
    return Slots().slots[static_cast<size_t>(slot)].root.promise();
}

RoutineWaker RoutinePromise::Waker() {
    return RoutineWaker(slot, Slots().slots[static_cast<size_t>(slot)].generation);
}

const Time& RoutinePromise::SceneTime() {
    return Slots().slots[static_cast<size_t>(slot)].scheduler->time();
}

// Marking the root Ended makes a failure in a nested routine end the whole routine once Settle
// sees it. A frame without a slot has no scheduler to report to and only records the failure.
void RoutinePromise::unhandled_exception() noexcept {
    failed = true;
    if (slot < 0)
        return;
    Root().SetState(RoutineState::Ended);
    RoutineScheduler* scheduler = Slots().slots[static_cast<size_t>(slot)].scheduler;
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        scheduler->ReportFailure(slot, e.what());
    } catch (...) {
        scheduler->ReportFailure(slot, "unknown failure");
    }
}

} // namespace detail
} // namespace engine
