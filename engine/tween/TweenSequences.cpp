// Building sequences: where each step, interval and callback goes on the timeline.

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/detail/TweenHelpers.h"

namespace engine {

using detail::TweenColdSlot;
using detail::TweenKind;
using namespace detail; // TweenFlag, helpers

// Gives the time a tween fills in its parent: delay plus every loop. With delay 0.5, duration 2
// and 3 loops that is 6.5. A loop count below 1, which includes endless tweens, counts as one
// loop, so the result stays finite.
float TweenSystem::TotalDuration(int32_t index) const {
    const Slot& slot = m_slots[static_cast<size_t>(index)];
    return m_cold[static_cast<size_t>(index)].delay +
           slot.duration * static_cast<float>(slot.loops < 1 ? 1 : slot.loops);
}

// Climbs from the sequence through its parents, lengthening each one that ends before `end`. It
// stops at the first that is already long enough, because an unchanged length cannot push its own
// parent. Durations never shrink here.
void TweenSystem::GrowParents(int32_t sequence, float end) {
    for (int32_t s = sequence; s >= 0; s = m_cold[static_cast<size_t>(s)].parent) {
        Slot& owner = m_slots[static_cast<size_t>(s)];
        const float delay = m_cold[static_cast<size_t>(s)].delay;
        if (owner.duration >= end)
            break;
        // With startInParent 1.5, delay 0.5, two loops and a duration grown to 3, the parent must
        // reach 1.5 - 0.5 + 6.5 = 7.5.
        owner.duration = end;
        // The parent sees this sequence from its start, delay included.
        end = owner.startInParent - delay + TotalDuration(s);
    }
}

void TweenSystem::AddStep(const Sequence& sequence, const Tween& step, float at, bool join) {
    Slot* parent = Find(sequence);
    Slot* child = Find(step);
    if (!parent || !child)
        return;
    PLUMBROOK_ASSERT(parent->kind == TweenKind::Sequence, "a step's parent is a sequence");
    // A step that is the sequence itself or one of its ancestors is refused, since the parent
    // links would form a ring with no -1 to end the walk.
    bool cycle = sequence.index() == step.index();
    for (int32_t up = m_cold[static_cast<size_t>(sequence.index())].parent; up >= 0 && !cycle;
         up = m_cold[static_cast<size_t>(up)].parent)
        cycle = up == step.index();
    const bool refused = cycle || (parent->flags & (kStarted | kFinished | kKilled)) ||
                         (child->flags & (kNested | kStarted | kFinished | kKilled));
    if (refused) {
        PLUMBROOK_ASSERT(false, "a step joins one sequence, before either has started");
        Log::Error("tween: a step was added to a sequence that had started, or the step was already in use; "
                   "it is ignored");
        return;
    }
    // An endless step would never let its sequence move past it to an end, so it plays once.
    if (child->loops < 0)
        child->loops = 1;
    const size_t p = static_cast<size_t>(sequence.index());
    const size_t c = static_cast<size_t>(step.index());
    // A joined step shares the previous step's start. Otherwise a negative `at` means append at
    // the current end.
    const float start = join ? m_cold[p].lastStart : (at >= 0.0f ? at : parent->duration);
    // Once a step starts before the one added ahead of it, RunChildren must look past steps that
    // are not due instead of stopping at the first.
    if (start < m_cold[p].lastStart)
        parent->flags = static_cast<uint16_t>(parent->flags & ~kInOrder);
    // kNested makes StepLoop drop the step from the root list, so that only its parent drives it.
    child->flags = static_cast<uint16_t>((child->flags | kNested) & ~kPaused);
    child->startInParent = start + m_cold[c].delay;
    child->elapsed = 0.0f;
    child->nextSibling = -1;
    m_cold[c].parent = sequence.index();
    // Siblings are linked in the order they were added, not by start time.
    if (m_cold[p].lastChild >= 0)
        m_slots[static_cast<size_t>(m_cold[p].lastChild)].nextSibling = step.index();
    else
        parent->link.steps.first = parent->link.steps.cursor = step.index();
    m_cold[p].lastChild = step.index();
    // Kept without the step's own delay, so a joined step does not inherit that delay.
    m_cold[p].lastStart = start;
    GrowParents(sequence.index(), start + TotalDuration(step.index()));
}

// Only lengthens the sequence. The next appended step starts at the new end, which leaves the gap.
void TweenSystem::AddInterval(const Sequence& sequence, float seconds) {
    Slot* slot = Find(sequence);
    if (!slot || (slot->flags & (kStarted | kFinished | kKilled)))
        return;
    GrowParents(sequence.index(), slot->duration + seconds);
}

void TweenSystem::AddCallback(const Sequence& sequence, float at, bool atEnd, Object& owner,
                              TweenCallback callback) {
    if (!Find(sequence))
        return;
    const Entry e = Acquire(TweenKind::Callback, nullptr, 0.0f);
    SetCallback(e.index, owner, callback);
    // Looked up again because Acquire may grow m_slots and move every slot.
    const Slot* parent = Find(sequence);
    AddStep(sequence, Tween(m_handles.Make(static_cast<uint32_t>(e.index), e.generation)),
            atEnd ? parent->duration : at, false);
}

} // namespace engine
