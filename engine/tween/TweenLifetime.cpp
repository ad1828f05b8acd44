// Callbacks, and the end of a tween: kill, complete, release, and the searches by target.

#include "engine/core/Component.h"
#include "engine/core/ScopedChange.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/detail/TweenHelpers.h"

#include <algorithm>
#include <bit>

namespace engine {

using detail::TweenColdSlot;
using detail::TweenKind;
using namespace detail; // TweenFlag, helpers

void TweenSystem::SetCallback(int32_t index, Object& owner, TweenCallback callback) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    slot.flags = static_cast<uint16_t>(callback ? (slot.flags | kHasCallback) : (slot.flags & ~kHasCallback));
    TweenColdSlot& cold = m_cold[static_cast<size_t>(index)];
    cold.callbackOwner = Ref<Object>(&owner);
    cold.callback = callback;
}

void TweenSystem::QueueCallback(int32_t index) {
    const Slot& slot = m_slots[static_cast<size_t>(index)];
    if (slot.flags & kHasCallback)
        m_callbacks.push_back(Entry{index, slot.generation});
}

void TweenSystem::DispatchCallbacks(size_t from) {
    {
        const ScopedChange<int> depth(m_dispatchDepth, m_dispatchDepth + 1);
        RunCallbacks(from);
    }
    if (m_dispatchDepth == 0)
        m_callbacks.clear();
}

void TweenSystem::RunCallbacks(size_t from) {
    for (size_t i = from; i < m_callbacks.size(); ++i) {
        const Entry e = m_callbacks[i];
        m_callbacks[i].index = -1;
        if (!Valid(e.index, e.generation))
            continue;
        bool stopped = false;
        for (int32_t s = e.index; s >= 0 && !stopped; s = m_cold[static_cast<size_t>(s)].parent)
            stopped = (m_slots[static_cast<size_t>(s)].flags & kKilled) != 0;
        const TweenColdSlot& cold = m_cold[static_cast<size_t>(e.index)];
        const Object* owner = cold.callbackOwner.Get();
        if (stopped || !owner)
            continue;
        // A copy: the callback may release its own slot.
        const TweenCallback callback = cold.callback;
        RunHook(*owner, "TweenCallback", callback);
    }
}

// ---- kill, complete, release ---------------------------------------------------------------

void TweenSystem::KillSlot(int32_t index) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    if (slot.flags & kNested)
        LeaveDenseStep(index);
    if ((slot.flags & kNested) || m_stepping)
        slot.flags |= kKilled;
    else
        Release(index);
}

void TweenSystem::CompleteSlot(int32_t index) {
    PLUMBROOK_ASSERT(!m_stepping, "tweens cannot be completed from inside a float setter");
    if (m_slots[static_cast<size_t>(index)].flags & kSequenceRun)
        LeaveSequenceRun(index, false);
    Slot& slot = m_slots[static_cast<size_t>(index)];
    const uint32_t generation = slot.generation;
    if (slot.loops < 0)
        slot.loops = slot.completedLoops + 1;
    const size_t mark = m_callbacks.size();
    Goto(index, kToEnd);
    Slot& after = m_slots[static_cast<size_t>(index)];
    if (after.flags & kKilled) {
        Release(index);
        return;
    }
    after.flags |= kFinished;
    QueueCallback(index);
    DispatchCallbacks(mark);
    if (Valid(index, generation))
        Release(index);
}

bool TweenSystem::IsLive(const Slot& slot) {
    return (slot.flags & kAlive) && !(slot.flags & (kKilled | kFinished));
}

template <class Matches> int TweenSystem::KillMatching(Matches matches, bool complete) {
    int found = 0;
    const size_t count = m_slots.size();
    for (size_t i = 0; i < count; ++i) {
        // The match first: it may rule a slot out from an array beside the slots, without
        // loading the slot's line.
        if (!matches(i))
            continue;
        Slot& slot = m_slots[i];
        if (!IsLive(slot))
            continue;
        ++found;
        if (complete && !(slot.flags & kNested))
            CompleteSlot(static_cast<int32_t>(i));
        else
            KillSlot(static_cast<int32_t>(i));
    }
    WakeEnded();
    return found;
}

int TweenSystem::KillTweensOf(const Object& target, bool complete) {
    const Ref<Object> key(const_cast<Object*>(&target));
    return KillMatching([this, &key](size_t i) { return m_slots[i].target == key; }, complete);
}

int TweenSystem::CountTweensOf(const Object& target) const {
    const Ref<Object> key(const_cast<Object*>(&target));
    return static_cast<int>(std::count_if(m_slots.begin(), m_slots.end(), [&key](const Slot& slot) {
        return IsLive(slot) && slot.target == key;
    }));
}

uint32_t& TweenSystem::TransformCount(const Transform* transform) {
    return m_transformCounts[static_cast<size_t>(TransformHash(transform) >> 32) &
                             (m_transformCounts.size() - 1)];
}

void TweenSystem::ReserveTransformCounts(size_t slots) {
    constexpr size_t kTransformCountsPerSlot = 8;
    if (m_transformCounts.size() >= slots * kTransformCountsPerSlot)
        return;
    m_transformCounts.assign(std::bit_ceil(slots * kTransformCountsPerSlot), 0u);
    for (size_t i = 0; i < m_targetTransforms.size(); ++i)
        if (m_targetTransforms[i])
            ++TransformCount(m_targetTransforms[i]);
}

// Called for every pooled object given back, mostly with no tween under it while hundreds of
// others run, so the counts answer that case without a scan. When it scans, the subtree's few
// transforms are one bit each of a 64-bit mask, which rules out nearly every slot from the
// transform recorded when its tween was made; the rest are searched for among the subtree's, and
// only a match reads the target. The recorded pointer of a target since destroyed may equal a new
// transform of the subtree; the target's Ref tells them apart.
int TweenSystem::KillTweensUnder(const Transform& root) {
    if (m_liveCount == 0)
        return 0;
    m_underRoot.clear();
    m_underRoot.push_back(&root);
    for (size_t i = 0; i < m_underRoot.size(); ++i)
        for (const Transform* child : m_underRoot[i]->children())
            m_underRoot.push_back(child);
    if (std::none_of(m_underRoot.begin(), m_underRoot.end(),
                     [this](const Transform* transform) { return TransformCount(transform) != 0; }))
        return 0;
    std::sort(m_underRoot.begin(), m_underRoot.end(), std::less<>());
    uint64_t mask = 0;
    for (const Transform* transform : m_underRoot)
        mask |= TransformBit(transform);
    const auto under = [this, mask](size_t i) {
        const Transform* transform = m_targetTransforms[i];
        return (TransformBit(transform) & mask) &&
               std::binary_search(m_underRoot.begin(), m_underRoot.end(), transform, std::less<>()) &&
               m_slots[i].target;
    };
    return KillMatching(under, false);
}

void TweenSystem::Release(int32_t index) {
    if (m_slots[static_cast<size_t>(index)].kind == TweenKind::Sequence)
        for (int32_t c = m_slots[static_cast<size_t>(index)].link.steps.first; c >= 0;) {
            const int32_t next = m_slots[static_cast<size_t>(c)].nextSibling;
            Release(c);
            c = next;
        }
    Slot& slot = m_slots[static_cast<size_t>(index)];
    TweenColdSlot& cold = m_cold[static_cast<size_t>(index)];
    if (slot.flags & kFastRun)
        DropRun(static_cast<size_t>(cold.runIndex));
    if (slot.flags & kSequenceRun)
        m_sequenceCells[static_cast<size_t>(cold.runIndex)].header.slot = -1;
    cold.runIndex = -1;
    if (const Transform* transform = m_targetTransforms[static_cast<size_t>(index)]) {
        --TransformCount(transform);
        m_targetTransforms[static_cast<size_t>(index)] = nullptr;
    }
    slot.target = nullptr;
    slot.link = {};
    slot.flags = 0;
    ++slot.generation;
    cold.parent = cold.lastChild = -1;
    cold.lastStart = 0.0f;
    cold.delay = 0.0f;
    cold.callbackOwner = nullptr;
    cold.callback = TweenCallback();
    cold.text.clear();
    m_free.push_back(index);
    --m_liveCount;
}

} // namespace engine
