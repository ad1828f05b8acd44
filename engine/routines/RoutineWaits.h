#pragma once
// Where suspended routines wait: one dense list per kind of wait. The awaiters of Routine.h enter
// them inline, so re-entering the list a routine was resumed from is two stores; the scheduler
// (RoutineScheduler.h) resumes from them once per frame. Scheduler-internal.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Time.h"

namespace engine::detail {

// Where a routine's wait entry is: list, whether among a scan's arrivals, and index. Kept per
// routine slot so that stopping a routine clears its entry without searching.
using WaitPlace = uint32_t;
inline constexpr WaitPlace kNoWaitPlace = 0xFFFFFFFF;
inline constexpr WaitPlace kRunningPlace = 0xFFFFFFFE; // started and running; no wait yet
inline constexpr int kWaitListShift = 29;
inline constexpr WaitPlace kArrivalPlace = WaitPlace(1) << 28;
inline constexpr WaitPlace kPlaceIndexMask = kArrivalPlace - 1;
inline uint32_t ListOfPlace(WaitPlace place) { return place >> kWaitListShift; }

// An entry whose leaf is empty belongs to a routine that was stopped; scans drop it.
struct FrameWait {
    std::coroutine_handle<> leaf;
    int32_t slot;
};

struct TimedWait {
    double deadline;
    std::coroutine_handle<> leaf;
    int32_t slot;
};

struct ConditionWait {
    bool (*isOver)(void* context);
    void* context;
    std::coroutine_handle<> leaf;
    int32_t slot;
};

// Entries in the order their routines began waiting. Capacities are kept, so steady play
// allocates nothing here.
template <class Wait> class WaitList {
public:
    explicit WaitList(uint32_t id) : m_id(id) {}

    // Set by a scan while it runs a routine from this list: that routine's entry, which it takes
    // back if it waits here again, so a steady list is rewritten in place.
    Wait* offer = nullptr;

    // Adds at the end (among the arrivals while a scan runs) and tells where.
    WaitPlace Append(const Wait& wait, uint64_t frame);
    void Forget(WaitPlace place);
    bool IsOffered(WaitPlace place) const {
        return offer && !(place & kArrivalPlace) &&
               static_cast<size_t>(offer - m_waits.data()) == (place & kPlaceIndexMask);
    }
    // Moves an entry down (or onto itself) during a scan.
    void MoveDown(size_t from, size_t to, std::vector<WaitPlace>& places);

    // Entries added in this frame before the scan are not due until the next frame, so a scan
    // covers only the entries before them; returns how many that is.
    size_t BeginScan(uint64_t frame);
    bool empty() const { return m_waits.empty(); }
    Wait* data() { return m_waits.data(); }
    WaitPlace PlaceAt(size_t index) const { return (m_id << kWaitListShift) | static_cast<WaitPlace>(index); }
    // The first `kept` entries stay, followed by those the scan did not cover and the arrivals.
    void EndScan(size_t kept, size_t scanned, std::vector<WaitPlace>& places);

private:
    std::vector<Wait> m_waits;
    std::vector<Wait> m_arrivals; // entered during a scan, so that m_waits and the offer stay put
    uint64_t m_frame = 0;         // entries from m_boundary on were added in this frame
    size_t m_boundary = 0;
    uint32_t m_id;
    bool m_scanning = false;
};

extern template class WaitList<FrameWait>;
extern template class WaitList<TimedWait>;
extern template class WaitList<ConditionWait>;

class RoutineWaits {
public:
    explicit RoutineWaits(const Time& time) : m_time(time) {}

    void WaitNextFrame(std::coroutine_handle<> leaf, int32_t slot) {
        Enter(m_nextFrame, slot, [&](FrameWait& wait) { wait.leaf = leaf; });
    }
    void WaitGameSeconds(std::coroutine_handle<> leaf, int32_t slot, float seconds) {
        Enter(m_gameSeconds, slot, [&](TimedWait& wait) {
            wait.deadline = m_time.time + Sanitized(seconds);
            wait.leaf = leaf;
        });
    }
    void WaitRealSeconds(std::coroutine_handle<> leaf, int32_t slot, float seconds) {
        Enter(m_realSeconds, slot, [&](TimedWait& wait) {
            wait.deadline = m_time.realtimeSinceStartup + Sanitized(seconds);
            wait.leaf = leaf;
        });
    }
    void WaitCondition(std::coroutine_handle<> leaf, int32_t slot, bool (*isOver)(void*), void* context) {
        Enter(m_conditions, slot, [&](ConditionWait& wait) {
            wait.isOver = isOver;
            wait.context = context;
            wait.leaf = leaf;
        });
    }

protected:
    enum ListId : uint32_t { kNextFrameList, kGameSecondsList, kRealSecondsList, kConditionList };

    // A NaN wait counts as 0, so a broken tuning value cannot hold a routine for ever.
    static double Sanitized(float seconds) { return seconds == seconds ? seconds : 0.0; }

    // Field by field: a whole entry built first and copied in would be stored in halves and read
    // back in one piece, which stalls the store buffer on every wait. A routine started meanwhile
    // has another slot, so it cannot take the offer.
    template <class Wait, class Fill> void Enter(WaitList<Wait>& list, int32_t slot, Fill&& fill) {
        if (Wait* own = list.offer; own && own->slot == slot) {
            fill(*own);
            list.offer = nullptr;
        } else {
            Wait wait;
            fill(wait);
            wait.slot = slot;
            Append(list, wait);
        }
    }
    template <class Wait> void Append(WaitList<Wait>& list, const Wait& wait);
    void Forget(WaitPlace place);
    // Whether a scan is running the routine waiting at `place` right now.
    bool IsOffered(WaitPlace place) const;

    const Time& m_time;
    std::vector<WaitPlace> m_places; // by routine slot
    WaitList<FrameWait> m_nextFrame{kNextFrameList};
    WaitList<TimedWait> m_gameSeconds{kGameSecondsList};
    WaitList<TimedWait> m_realSeconds{kRealSecondsList};
    WaitList<ConditionWait> m_conditions{kConditionList};
};

} // namespace engine::detail
