// The general step: every running tween and sequence walked to its time, and the routines
// waiting on tweens woken once they end. The dense run arrays are in TweenRuns.cpp.

#include "engine/core/Component.h"
#include "engine/core/ScopedChange.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/detail/EaseFormulas.h"
#include "engine/tween/detail/TweenHelpers.h"

#include <cmath>

namespace engine {

using detail::TweenColdSlot;
using detail::TweenKind;
using namespace detail; // TweenFlag, helpers

namespace {

// Distance in roots: at i = 0 the loop fetches root 32 and whatever root 16 leads to.
constexpr size_t kPrefetchAhead = 32;

} // namespace

// The order matters. Finished roots keep their slots until their callbacks have been dispatched,
// and are released only if the entry is still valid by then. Waiting routines are woken last, when
// neither the step nor the dispatch is under way.
void TweenSystem::Update(float scaledDelta, float unscaledDelta) {
    StepLoop(scaledDelta, unscaledDelta);
    DispatchCallbacks(0);
    for (const Entry& e : m_finishedRoots)
        if (Valid(e.index, e.generation))
            Release(e.index);
    m_finishedRoots.clear();
    WakeEnded();
}

void TweenSystem::StepLoop(float scaledDelta, float unscaledDelta) {
    // While this is set, Acquire asserts and WakeEnded returns at once.
    const ScopedChange<bool> stepping(m_stepping, true);
    CheckWatchedTargets();
    // Runs first: a tween that moves into a run array below is not stepped twice.
    StepFloatRuns(scaledDelta, unscaledDelta);
    StepSequenceRuns(scaledDelta, unscaledDelta);
    // Tweens made since the last step join here and receive this frame's whole delta.
    m_running.insert(m_running.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
    // The list is compacted in place. `kept` never passes `i`, so no unread entry is overwritten:
    // from A, B, C with B finished, A stays at 0, C moves to 1 and the size becomes 2.
    size_t kept = 0;
    const size_t running = m_running.size();
    for (size_t i = 0; i < running; ++i) {
        PrefetchRoot(i + kPrefetchAhead, i + kPrefetchAhead / 2, running);
        const Entry e = m_running[i];
        if (!Valid(e.index, e.generation))
            continue;
        Slot& slot = m_slots[static_cast<size_t>(e.index)];
        if (slot.flags & (kNested | kKilled | kPaused)) {
            // Tested before kKilled, so a killed step of a sequence leaves this list without being
            // released here.
            if (slot.flags & kNested)
                continue;
            if (slot.flags & kKilled) {
                Release(e.index);
                continue;
            }
            // A paused tween keeps its place but gains no elapsed time.
            m_running[kept++] = e;
            continue;
        }
        slot.elapsed += (slot.flags & kUnscaled) ? unscaledDelta : scaledDelta;
        // `slot` is held across this call, which runs setters. Creating a tween in there could
        // grow m_slots and leave the reference dangling.
        const bool finished = Goto(e.index, slot.elapsed);
        // A lost target or a throwing setter marks the tween killed during Goto, so the flag is
        // read again before the result is used.
        if (slot.flags & kKilled) {
            Release(e.index);
            continue;
        }
        if (finished) {
            FinishRoot(e);
            continue;
        }
        // A tween taken by either run array leaves this list, and otherwise it stays for the next
        // frame.
        if (!TryStartFastRun(e) && !TryStartSequenceRun(e))
            m_running[kept++] = e;
    }
    m_running.resize(kept);
}

// Roots are scattered over the pool and each leads to more scattered reads (a sequence to its
// current step, a step to its target's anchor): fetch the root `far` ahead, and what it leads to for
// the root `near` ahead, which should be in cache by then.
void TweenSystem::PrefetchRoot(size_t far, size_t near, size_t running) const {
    if (far < running)
        __builtin_prefetch(&m_slots[static_cast<size_t>(m_running[far].index)]);
    if (near >= running)
        return;
    const Slot& root = m_slots[static_cast<size_t>(m_running[near].index)];
    // A root that is not a sequence leads to its target, while a sequence leads to its cursor
    // step.
    if (root.kind != TweenKind::Sequence) {
        __builtin_prefetch(root.target.identity());
        return;
    }
    if (root.link.steps.cursor >= 0) {
        const Slot* step = &m_slots[static_cast<size_t>(root.link.steps.cursor)];
        __builtin_prefetch(step);
        // The neighbouring slot is only a hint about the next read. A prefetch does not fault,
        // even when the step is the last slot in the pool.
        __builtin_prefetch(step + 1);
    }
}

// Only marks and queues. The slot must outlive the callback, so Update releases it afterwards.
void TweenSystem::FinishRoot(const Entry& tween) {
    m_slots[static_cast<size_t>(tween.index)].flags |= kFinished;
    m_finishedRoots.push_back(tween);
    QueueCallback(tween.index);
}

// Wakes the routine at once if the handle belongs to another system or its tween has already
// ended. Otherwise the waker is stored until WakeEnded finds the tween ended.
void TweenSystem::Park(const Tween& tween, RoutineWaker waker) {
    const Entry entry{tween.index(), tween.m_handle.generation};
    if (!m_handles.Owns(tween.m_handle) || Ended(entry))
        waker.Wake();
    else
        m_waiters.push_back(Waiter{entry, waker});
}

// A stale entry counts as ended, since its slot was released or reused. A finished or killed tween
// counts even before its release.
bool TweenSystem::Ended(const Entry& tween) const {
    return !Valid(tween.index, tween.generation) ||
           (m_slots[static_cast<size_t>(tween.index)].flags & (kFinished | kKilled));
}

void TweenSystem::WakeEnded() {
    // m_wakingNow also stops a woken routine from re-entering, which would clear m_waking while it
    // is being walked.
    if (m_stepping || m_dispatchDepth > 0 || m_wakingNow || m_waiters.empty())
        return;
    const ScopedChange<bool> waking(m_wakingNow, true);
    // A woken routine may end more tweens (or wait again): go round until nobody is due.
    for (;;) {
        // Due wakers move to a separate list, and m_waiters is compacted before any is called,
        // because a woken routine may Park again and append to m_waiters.
        m_waking.clear();
        size_t kept = 0;
        for (const Waiter& waiter : m_waiters) {
            if (Ended(waiter.tween))
                m_waking.push_back(waiter.waker);
            else
                m_waiters[kept++] = waiter;
        }
        m_waiters.resize(kept);
        if (m_waking.empty())
            break;
        for (const RoutineWaker& waker : m_waking)
            waker.Wake();
    }
}

// Sequences come back here through RunChildren for each due step, so nesting is handled by
// recursion.
bool TweenSystem::Goto(int32_t index, float elapsed) {
    return m_slots[static_cast<size_t>(index)].kind == TweenKind::Sequence ? GotoSequence(index, elapsed)
                                                                           : GotoLeaf(index, elapsed);
}

// Places a tween without steps at an absolute time and returns true once its last loop is
// complete. A negative time changes nothing, not even kStarted.
bool TweenSystem::GotoLeaf(int32_t index, float elapsed) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    if (elapsed < 0.0f)
        return false;
    Object* target = slot.target.Get();
    // Callback steps are made without a target, so only a tween that once had one is killed when
    // it is gone.
    if (!target && (slot.flags & kHasTarget)) {
        slot.flags |= kKilled;
        return false;
    }
    bool finished = false;
    float progress = 1.0f;
    // Finishes at once with progress 1, which also keeps the divisions below away from zero.
    if (slot.duration <= 0.0f) {
        finished = true;
    } else if (slot.loops == 1) {
        // The common case: one division, no loop arithmetic.
        finished = elapsed >= slot.duration;
        slot.completedLoops = finished ? 1 : 0;
        progress = finished ? 1.0f : elapsed / slot.duration;
    } else {
        // With duration 2, 3 loops and elapsed 5, this is 2.5: two loops are complete and progress
        // is (5 - 4) / 2 = 0.5. At elapsed 6 the tween finishes and progress stays 1 instead of
        // wrapping to 0.
        const float loops = elapsed / slot.duration;
        if (slot.loops >= 0 && loops >= static_cast<float>(slot.loops)) {
            finished = true;
            slot.completedLoops = slot.loops;
        } else {
            const int loop = static_cast<int>(loops);
            slot.completedLoops = loop;
            progress = (elapsed - static_cast<float>(loop) * slot.duration) / slot.duration;
        }
    }
    try {
        if (slot.kind == TweenKind::Float) {
            // The common case, without a call through a kind.
            slot.flags |= kStarted;
            const float eased = detail::EvaluateEase(slot.ease, progress);
            // This form gives exactly floatFrom at eased 0 and floatTo at eased 1 for finite
            // values.
            slot.link.setter(*target, slot.floatFrom * (1.0f - eased) + slot.floatTo * eased);
            return finished;
        }
        if (slot.kind == TweenKind::Target) {
            // Capture runs once, before the first Apply. RewindChildren leaves kStarted set, so
            // later loops reuse what was captured.
            if (!(slot.flags & kStarted))
                Capture(index, *target);
            slot.flags |= kStarted;
            Apply(index, *target, progress);
        } else {
            slot.flags |= kStarted; // a callback step
        }
    } catch (...) {
        // The exception ends here: this tween is killed and the step carries on with the others.
        SetterFailed(index, target);
        return false;
    }
    return finished;
}

void TweenSystem::SetterFailed(int32_t index, const Object* target) noexcept {
    if (target)
        detail::ReportHookFailure(*target, "TweenSetter");
    m_slots[static_cast<size_t>(index)].flags |= kKilled;
}

// Plays every loop boundary passed since the last call, then moves into the current loop. With
// length 2, 3 loops and elapsed 5 from the start, it runs two whole loops, rewinding after each,
// then runs the steps to local time 1. No loop is skipped in a long frame, so the callbacks of its
// steps are still queued.
bool TweenSystem::GotoSequence(int32_t index, float elapsed) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    if (elapsed < 0.0f)
        return false;
    slot.flags |= kStarted;
    const float length = slot.duration;
    // Steps of a sequence without length run once whatever the loop count, and the division below
    // is avoided.
    if (length <= 0.0f) {
        RunChildren(index, kToEnd);
        slot.completedLoops = slot.loops < 1 ? 1 : slot.loops;
        return true;
    }
    int target;
    // Infinite time would never end an endless sequence, so it is given just one more loop and
    // then reports finished.
    if (std::isinf(elapsed) || (slot.loops >= 0 && elapsed >= length * static_cast<float>(slot.loops)))
        target = slot.loops < 0 ? slot.completedLoops + 1 : slot.loops;
    else
        target = static_cast<int>(elapsed / length);
    while (slot.completedLoops < target) {
        RunChildren(index, kToEnd);
        ++slot.completedLoops;
        // Returning before the rewind leaves the steps at their end values after the last loop.
        if ((slot.loops >= 0 && slot.completedLoops >= slot.loops) || std::isinf(elapsed))
            return true;
        RewindChildren(index);
    }
    RunChildren(index, elapsed - static_cast<float>(slot.completedLoops) * length);
    return false;
}

// Brings the steps due at `local` up to date, in list order. The cursor moves only over a leading
// stretch of finished or killed steps, so a later step that finished early is skipped by its flags
// instead.
void TweenSystem::RunChildren(int32_t sequence, float local) {
    Slot& owner = m_slots[static_cast<size_t>(sequence)];
    // Steps before the cursor are done for this loop.
    int32_t c = owner.link.steps.cursor;
    while (c >= 0 && (m_slots[static_cast<size_t>(c)].flags & (kFinished | kKilled)))
        c = m_slots[static_cast<size_t>(c)].nextSibling;
    owner.link.steps.cursor = c;
    const bool inOrder = (owner.flags & kInOrder) != 0;
    for (; c >= 0; c = m_slots[static_cast<size_t>(c)].nextSibling) {
        Slot& child = m_slots[static_cast<size_t>(c)];
        // startInParent includes the step's delay: at local 3, a step stored at 2.5 is 0.5 into
        // its own time.
        const float at = local - child.startInParent;
        if (at < 0.0f) {
            if (inOrder)
                break;
            continue;
        }
        if (child.flags & (kFinished | kKilled))
            continue;
        child.elapsed = at;
        if (Goto(c, at) && !(child.flags & kKilled)) {
            // Marked so that later calls in this loop do not run it or queue its callback again.
            child.flags |= kFinished;
            QueueCallback(c);
        }
    }
}

// Back to the start for the next loop: later steps first, so where two steps drive the same
// value the earlier one's start wins.
void TweenSystem::RewindChildren(int32_t sequence) {
    Slot& owner = m_slots[static_cast<size_t>(sequence)];
    // RunChildren starts from the cursor, so without this the next loop would skip the steps
    // already passed.
    owner.link.steps.cursor = owner.link.steps.first;
    int32_t count = 0;
    for (int32_t c = owner.link.steps.first; c >= 0; c = m_slots[static_cast<size_t>(c)].nextSibling)
        ++count;
    // Siblings link forward only, so each step is reached by walking from the first again. Four
    // steps take 3 + 2 + 1 + 0 = 6 hops.
    for (int32_t n = count - 1; n >= 0; --n) {
        int32_t c = m_slots[static_cast<size_t>(sequence)].link.steps.first;
        for (int32_t k = 0; k < n; ++k)
            c = m_slots[static_cast<size_t>(c)].nextSibling;
        Slot& child = m_slots[static_cast<size_t>(c)];
        if (child.flags & kKilled)
            continue;
        if (child.kind == TweenKind::Sequence) {
            RewindChildren(c);
        } else if (child.flags & kStarted) {
            // Only started steps are put back, since a step that never ran has changed nothing. A
            // callback step has no target and only has its state reset.
            if (Object* target = child.target.Get()) {
                try {
                    Apply(c, *target, 0.0f);
                } catch (...) {
                    SetterFailed(c, target);
                }
            }
        }
        // kStarted survives, while clearing kFinished lets the step run and queue its callback
        // again.
        child.flags = static_cast<uint16_t>(child.flags & ~kFinished);
        child.elapsed = 0.0f;
        child.completedLoops = 0;
    }
}

void TweenSystem::Capture(int32_t index, Object& target) {
    detail::TweenTargetSlot& record = m_targets[static_cast<size_t>(index)];
    TweenTargetState state{target, record.link, record.values, m_cold[static_cast<size_t>(index)].text};
    record.kind->Capture(state);
}

// Writes the value for a given progress. RewindChildren calls it with 0 for float and target
// tweens alike, whereas GotoLeaf sets floats itself. A kind receives both the eased and the raw
// progress.
void TweenSystem::Apply(int32_t index, Object& target, float progress) {
    const Slot& slot = m_slots[static_cast<size_t>(index)];
    const float eased = detail::EvaluateEase(slot.ease, progress);
    if (slot.kind == TweenKind::Float) {
        slot.link.setter(target, detail::Lerp(slot.floatFrom, slot.floatTo, eased));
        return;
    }
    detail::TweenTargetSlot& record = m_targets[static_cast<size_t>(index)];
    TweenTargetState state{target, record.link, record.values, m_cold[static_cast<size_t>(index)].text};
    record.kind->Apply(state, eased, progress);
}

} // namespace engine
