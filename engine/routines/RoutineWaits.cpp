/*
 * Keeps suspended routines in one dense list per kind of wait and records each entry's place by
 * routine slot, so an entry can be cleared without a search. A scan of a list goes from BeginScan,
 * through MoveDown for entries that stay, to EndScan, which closes the gaps and adds the waits
 * that arrived meanwhile. The explicit instantiations are needed because the template bodies are
 * defined here and the header only declares them.
 */
#include "engine/routines/RoutineWaits.h"

namespace engine::detail {

template <class Wait> WaitPlace WaitList<Wait>::Append(const Wait& wait, uint64_t frame) {
    if (m_scanning) {
        m_arrivals.push_back(wait);
        // The third arrival in list 1 gets (1 << 29) | (1 << 28) | 2, which is 0x30000002.
        return (m_id << kWaitListShift) | kArrivalPlace | static_cast<WaitPlace>(m_arrivals.size() - 1);
    }
    // Only a frame's first append moves the boundary: with 5 entries present it becomes 5, and a
    // scan in that frame covers entries 0 to 4.
    if (frame != m_frame) {
        m_frame = frame;
        m_boundary = m_waits.size();
    }
    m_waits.push_back(wait);
    return PlaceAt(m_waits.size() - 1);
}

template <class Wait> void WaitList<Wait>::Forget(WaitPlace place) {
    std::vector<Wait>& list = (place & kArrivalPlace) ? m_arrivals : m_waits;
    // Erasing the entry would shift the ones behind it and make their recorded places wrong.
    list[place & kPlaceIndexMask].leaf = {};
}

template <class Wait> size_t WaitList<Wait>::BeginScan(uint64_t frame) {
    const size_t scanned = m_frame == frame ? m_boundary : m_waits.size();
    m_frame = frame;
    m_scanning = true;
    return scanned;
}

template <class Wait> void WaitList<Wait>::MoveDown(size_t from, size_t to, std::vector<WaitPlace>& places) {
    m_waits[to] = m_waits[from];
    if (m_waits[to].leaf)
        places[static_cast<size_t>(m_waits[to].slot)] = PlaceAt(to);
}

template <class Wait>
void WaitList<Wait>::EndScan(size_t kept, size_t scanned, std::vector<WaitPlace>& places) {
    m_scanning = false;
    // With kept 3, scanned 5 and 7 entries, entries 5 and 6 move to 3 and 4 and the size becomes
    // 5.
    if (kept != scanned) {
        size_t to = kept;
        for (size_t from = scanned; from < m_waits.size(); ++from)
            MoveDown(from, to++, places);
        m_waits.resize(to);
    }
    for (const Wait& wait : m_arrivals) {
        m_waits.push_back(wait);
        if (wait.leaf)
            places[static_cast<size_t>(wait.slot)] = PlaceAt(m_waits.size() - 1);
    }
    m_arrivals.clear();
    m_boundary = m_waits.size();
}

template class WaitList<FrameWait>;
template class WaitList<TimedWait>;
template class WaitList<ConditionWait>;

template <class Wait> void RoutineWaits::Append(WaitList<Wait>& list, const Wait& wait) {
    m_places[static_cast<size_t>(wait.slot)] = list.Append(wait, m_time.frameCount);
}

template void RoutineWaits::Append(WaitList<FrameWait>&, const FrameWait&);
template void RoutineWaits::Append(WaitList<TimedWait>&, const TimedWait&);
template void RoutineWaits::Append(WaitList<ConditionWait>&, const ConditionWait&);

void RoutineWaits::Forget(WaitPlace place) {
    switch (ListOfPlace(place)) {
    case kNextFrameList:
        m_nextFrame.Forget(place);
        break;
    case kGameSecondsList:
        m_gameSeconds.Forget(place);
        break;
    case kRealSecondsList:
        m_realSeconds.Forget(place);
        break;
    case kConditionList:
        m_conditions.Forget(place);
        break;
    }
}

bool RoutineWaits::IsOffered(WaitPlace place) const {
    switch (ListOfPlace(place)) {
    case kNextFrameList:
        return m_nextFrame.IsOffered(place);
    case kGameSecondsList:
        return m_gameSeconds.IsOffered(place);
    case kRealSecondsList:
        return m_realSeconds.IsOffered(place);
    case kConditionList:
        return m_conditions.IsOffered(place);
    }
    // kNoWaitPlace and kRunningPlace shift down to 7, which matches no list, so they end here.
    return false;
}

} // namespace engine::detail
